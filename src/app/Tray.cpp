#include "app/Tray.h"

#include "app/AppIcon.h"
#include "core/LogCategories.h"

#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindowStateChangeEvent>

namespace {

constexpr int kTrayWatchMs = 1000;

} // namespace

TTray::TTray(QMainWindow *window, QMenu *menu)
    : QObject(window), m_window(window), m_menu(menu), m_watch(new QTimer(this)) {
    setObjectName(QStringLiteral("Tray"));
    m_watch->setInterval(kTrayWatchMs);
    connect(m_watch, &QTimer::timeout, this, &TTray::CheckTrayStillThere);
    m_window->installEventFilter(this);
}

void TTray::CreateIcon() {
    // The icon is given from the start: an icon without one stays invisible.
    m_icon = new QSystemTrayIcon(qvx::AppIcon(), this);
    m_icon->setObjectName(QStringLiteral("TrayIcon1"));
    m_icon->setToolTip(QStringLiteral("Quorvix"));
    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Many trays send only single clicks: either kind brings the window back.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            RestoreWindow();
    });
}

void TTray::SetShown(bool shown) {
    if (shown) {
        if (!m_icon)
            CreateIcon();
        m_icon->show();
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            qCInfo(lcApp) << "No system tray: the window stays on the taskbar when minimized";
        return;
    }
    if (m_icon)
        m_icon->hide();
    RestoreWindow();
}

bool TTray::InTray() const {
    return m_icon && m_icon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

void TTray::RestoreWindow() {
    m_watch->stop();
    Qt::WindowStates state = m_window->windowState();
    if (state & Qt::WindowMinimized)
        state = (state & ~Qt::WindowMinimized) |
                (m_stateBeforeMinimize & (Qt::WindowMaximized | Qt::WindowFullScreen));
    m_window->setWindowState(state);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

bool TTray::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window && event->type() == QEvent::WindowStateChange) {
        const auto *change = static_cast<QWindowStateChangeEvent *>(event);
        if (m_window->isMinimized() && !(change->oldState() & Qt::WindowMinimized)) {
            m_stateBeforeMinimize = change->oldState();
            // Hidden once the state change is over, never inside it.
            if (InTray())
                QTimer::singleShot(0, this, &TTray::HideMinimized);
        }
    }
    return QObject::eventFilter(watched, event);
}

void TTray::HideMinimized() {
    if (!m_window->isMinimized() || !InTray())
        return;
    m_window->hide();
    m_watch->start();
}

void TTray::CheckTrayStillThere() {
    if (m_window->isVisible()) {
        m_watch->stop();
        return;
    }
    if (!InTray()) {
        qCInfo(lcApp) << "The system tray went away: the window is shown again";
        RestoreWindow();
    }
}
