#pragma once

#include <QWidget>

class TOptionForm final : public QWidget {
    Q_OBJECT

public:
    explicit TOptionForm(QWidget *parent = nullptr);
};
