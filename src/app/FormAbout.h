#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class TLinkLabel;

// The About window: borderless, centred on the screen; the picture, the
// version, the credits, the support and web links, and "&Close". Escape
// closes it too.
class TFormAbout final : public QWidget {
    Q_OBJECT

public:
    explicit TFormAbout(QWidget *parent = nullptr);

    QLabel *QVXAbout = nullptr;
    QLabel *LabelVersion = nullptr;
    TLinkLabel *LabelSupport = nullptr;
    TLinkLabel *CorvalentHome = nullptr;
    TLinkLabel *QVXHome = nullptr;
    TLinkLabel *DownHome = nullptr;
    QPushButton *CloseButton = nullptr;

    // The links: a new mail to support with the program's report, and the
    // maker's home page, the product's home page and its download page in the
    // web browser. A link the system cannot open is only logged.
    void LabelSupportClick();
    void CorvalentHomeClick();
    void QVXHomeClick();
    void DownHomeClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
