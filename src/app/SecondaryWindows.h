#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// The windows shown over the main window while it is disabled: About, the
// version history and the options dialog. Each stays above the main window;
// the main window is enabled again only when the last of them has closed,
// however it closed (its button, Escape, the window manager).
class TSecondaryWindows final : public QObject {
    Q_OBJECT

public:
    explicit TSecondaryWindows(QWidget *mainWindow);

    // Disables the main window and shows `window` above it.
    void Show(QWidget *window);
    // A shown window has closed.
    void Closed(QWidget *window);
    bool AnyShown() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_main;
    QList<QPointer<QWidget>> m_shown;
};
