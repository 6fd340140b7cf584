#include "app/SecondaryWindows.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

TSecondaryWindows::TSecondaryWindows(QWidget *mainWindow) : QObject(mainWindow), m_main(mainWindow) {
    setObjectName(QStringLiteral("SecondaryWindows"));
}

void TSecondaryWindows::Show(QWidget *window) {
    if (!window)
        return;
    if (!m_shown.contains(window)) {
        m_shown.append(window);
        window->installEventFilter(this);
    }
    m_main->setEnabled(false);
    // Kept above the main window by the window manager.
    window->winId();
    if (QWindow *handle = window->windowHandle()) {
        m_main->winId();
        handle->setTransientParent(m_main->windowHandle());
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void TSecondaryWindows::Closed(QWidget *window) {
    m_shown.removeAll(window);
    if (window)
        window->removeEventFilter(this);
    if (!AnyShown())
        m_main->setEnabled(true);
}

bool TSecondaryWindows::AnyShown() const {
    for (const QPointer<QWidget> &window : m_shown)
        if (window && window->isVisible())
            return true;
    return false;
}

bool TSecondaryWindows::eventFilter(QObject *watched, QEvent *event) {
    // A minimized window stays visible; a closed or hidden one does not.
    if (event->type() == QEvent::Hide) {
        auto *window = static_cast<QWidget *>(watched);
        if (!window->isVisible())
            Closed(window);
    }
    return QObject::eventFilter(watched, event);
}
