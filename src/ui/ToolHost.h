#pragma once

#include "ui/Tool.h"

#include <QString>

class QAbstractButton;
class QAction;
class QComboBox;
class QWidget;
class TAnimate;
class TStatusBar;
class TToolThread;

// What a tool tab may ask of the window around it. Tabs see the controller
// only through this, never the main window or another tab.
class TToolHost {
public:
    virtual ~TToolHost() = default;

    // The common pre-start check: refuses a Start while the tool's worker is
    // still registered, or with an empty host box (`hostBox` may be null: no
    // host to check); clears the tab when `autoClear` (through `clearButton`)
    // and starts the animation. True when the Start may go on.
    virtual bool CheckStartInput(TTool tool, QComboBox *hostBox, bool autoClear, QAbstractButton *clearButton,
                                 TStatusBar *statusBar, int statusPanel, TAnimate *animation) = 0;
    // Switches the tool's tab between running and idle.
    virtual void SetRunning(TTool tool, bool running) = 0;
    // The end of every Start: registers the worker, gives it its tab's bars
    // and its on-terminate handler, resumes it. A null worker gives up: the tab
    // returns to idle and says that the tool is not available. A slot that is
    // still busy refuses the worker (it is freed). False when nothing started.
    virtual bool StartWorker(TTool tool, TToolThread *worker) = 0;
    // The common Stop: asks the running worker to end and wakes it.
    virtual void StopWorker(TTool tool) = 0;
    // Gives up a Start after the tab was switched to running.
    virtual void AbandonStart(TTool tool) = 0;
    // The registered worker of a tool, or null.
    virtual TToolThread *Worker(TTool tool) const = 0;
    // A worker a test put in place of the tool's own; null in the program.
    virtual TToolThread *MakeWorker(TTool tool) const = 0;
    // True once the window is closing or exiting: a wait must end, and no run
    // may start.
    virtual bool ShuttingDown() const = 0;
    virtual void UpdateRunningCaption() = 0;
    virtual void AddToHistory(QComboBox *box) = 0;

    // Options, read through the settings catalogue by their section and
    // stored key ("Finger", "AlwaysClearFinger"): the bound action, the check
    // box or the edit box that carries them; `designed` while none exists.
    virtual bool OptionChecked(const char *section, const char *key, bool designed) const = 0;
    virtual QString OptionText(const char *section, const char *key, const QString &designed) const = 0;
    // An action of the window's action list ("Act_PingClear"), or null.
    virtual QAction *Action(const char *name) const = 0;
    // Hands a host to another tool's tab (which decides what to do with it:
    // the IP monitor adds a server, a tool with a host box takes it there);
    // `start` then also starts that tool when it can start.
    virtual void SendToTool(TTool target, const QString &host, bool start) = 0;
    // A secondary window by object name ("PortScanFullDataForm"), or null.
    virtual QWidget *Window(const char *name) const = 0;
};
