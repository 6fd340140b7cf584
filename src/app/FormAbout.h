#pragma once

#include <QWidget>

class TFormAbout final : public QWidget {
    Q_OBJECT

public:
    explicit TFormAbout(QWidget *parent = nullptr);

    // The link labels: support mail and the three web pages.
    void LabelSupportClick();
    void CorvalentHomeClick();
    void QVXHomeClick();
    void DownHomeClick();
};
