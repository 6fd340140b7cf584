#pragma once

#include <QWidget>

class TVHForm final : public QWidget {
    Q_OBJECT

public:
    explicit TVHForm(QWidget *parent = nullptr);
};
