#pragma once

#include <QLabel>

// A label that acts as a link: drawn underlined in the link colour, a hand
// cursor over it, and clicked by the mouse or, once it has the focus, by Enter
// or Space.
class TLinkLabel final : public QLabel {
    Q_OBJECT

public:
    explicit TLinkLabel(const QString &text, QWidget *parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
