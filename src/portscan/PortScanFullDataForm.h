#pragma once

#include <QWidget>

class TPortScanFullDataForm final : public QWidget {
    Q_OBJECT

public:
    explicit TPortScanFullDataForm(QWidget *parent = nullptr);
};
