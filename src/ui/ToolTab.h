#pragma once

#include "ui/Tool.h"

#include <QList>
#include <QWidget>

class QAction;
class QComboBox;
class QMenu;
class QPushButton;
class TAnimate;
class TListView;
class TStatusBar;
class TToolHost;

// What a tool's tab shows the controller: where its worker reports and what
// the end of a run touches.
struct TToolControls {
    QPushButton *start = nullptr;
    QPushButton *stop = nullptr;
    TAnimate *animation = nullptr;
    TStatusBar *statusBar = nullptr;
    int statusPanel = -1;
    int resolvedPanel = -1;
    // The list the worker fills in arrival order (sorting off meanwhile).
    TListView *list = nullptr;
    // Boxes whose history grows when the worker succeeded.
    QList<QComboBox *> history;
    // Rows still waiting for a reverse name (column 2) get a final text at the end.
    bool finishReverseNames = false;
};

// The base of every tool tab: the host it reports to, and the few things the
// controller and the window need from it.
class TToolTab : public QWidget {
    Q_OBJECT

public:
    TToolTab(TTool tool, TToolHost *host, QWidget *parent = nullptr);

    TTool Tool() const { return m_tool; }
    virtual TToolControls Controls() const = 0;
    // Running: inputs and Clear disabled, Start hidden, Stop shown and enabled;
    // the reverse when idle.
    virtual void SetRunning(bool running) = 0;
    // Boxes in which Enter clicks the tab's Start (when Start can be clicked).
    virtual QList<QWidget *> EnterBoxes() const { return {}; }
    // A host handed over by another tool: by default it goes into the first
    // history box when that box can take input, and `start` clicks Start
    // when Start can be clicked.
    virtual void ReceiveHost(const QString &host, bool start);
    // Start-up, through the controller, in tab order: before the settings are
    // restored the tab takes the state the restore builds on; once they are
    // restored it fills what depends on them.
    virtual void BeforeSettingsRestore() {}
    virtual void SettingsRestored() {}
    // An option of the options dialog that a tab may follow changed (its
    // section and stored key in the settings catalogue).
    virtual void OptionChanged(const char *section, const char *key) {}
    // The tab's pop-up menu.
    QMenu *Popup() const { return m_popup; }

protected:
    TToolHost *Host() const { return m_host; }
    QAction *Act(const char *name) const;
    // Makes the tab's pop-up menu with the object name `name`, shown over
    // each of `owners`.
    QMenu *MakePopup(const char *name, std::initializer_list<QWidget *> owners);
    // The common running switch: `inputs` follow idle, Start and Stop swap.
    static void SwitchRunning(const QList<QWidget *> &inputs, QPushButton *start, QPushButton *stop,
                              bool running);

private:
    TTool m_tool;
    TToolHost *m_host;
    QMenu *m_popup = nullptr;
};
