#pragma once

#include <QWidget>

class TTDNSCache final : public QWidget {
    Q_OBJECT

public:
    explicit TTDNSCache(QWidget *parent = nullptr);
};
