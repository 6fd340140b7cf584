#pragma once

#include <QObject>

class QMainWindow;
class QMenu;
class QSystemTrayIcon;
class QTimer;

// The main window's tray icon: the application icon with the tooltip
// "Quorvix" and the tray's pop-up menu, shown while "Display in system tray"
// is checked. While the icon really sits in a tray, minimizing the window
// hides it, and a click or a double click on the icon brings it back as it
// was (maximized stays maximized). Without a tray the window is never hidden,
// and a tray that goes away while the window is hidden gives the window back.
class TTray final : public QObject {
    Q_OBJECT

public:
    TTray(QMainWindow *window, QMenu *menu);

    // The option's effect: the icon shown or removed; removing it also
    // brings the window back and raises it.
    void SetShown(bool shown);
    // The icon, once it has been shown.
    QSystemTrayIcon *Icon() const { return m_icon; }
    // True while the icon is asked for and a tray is there to hold it.
    bool InTray() const;
    // Shows the window in the state it had before minimizing, raised and active.
    void RestoreWindow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateIcon();
    void HideMinimized();
    void CheckTrayStillThere();

    QMainWindow *m_window;
    QMenu *m_menu;
    QSystemTrayIcon *m_icon = nullptr;
    // Watches for the tray going away while the window is hidden.
    QTimer *m_watch;
    Qt::WindowStates m_stateBeforeMinimize;
};
