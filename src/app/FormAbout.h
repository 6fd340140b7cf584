#pragma once

#include <QWidget>

class TFormAbout final : public QWidget {
    Q_OBJECT

public:
    explicit TFormAbout(QWidget *parent = nullptr);
};
