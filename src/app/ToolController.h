#pragma once

#include "ui/ToolHost.h"
#include "ui/ToolTab.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class QMainWindow;
class TToolThread;
class TWorkerLife;

// The tool controller: the running-thread registry, Start / Stop / end of a
// run for every tool, the caption that names the running tools, the input
// histories and the close check. The tabs reach it as their TToolHost.
class TToolController final : public QObject, public TToolHost {
    Q_OBJECT

public:
    explicit TToolController(QMainWindow *window);
    ~TToolController() override;

    // The tabs, registered by the window as it creates them.
    void AddTab(TToolTab *tab);
    TToolTab *Tab(TTool tool) const { return m_tabs[size_t(tool)]; }
    // Where options and windows are found: the window's action list, the
    // options dialog (null until it exists), the secondary windows by name.
    std::function<QAction *(const char *)> FindAction;
    QPointer<QWidget> OptionsWindow;
    std::function<QWidget *(const char *)> FindWindow;
    // Makes the worker of a tool in place of the tool's own (tests).
    std::function<TToolThread *(TTool)> WorkerFactory;
    // "Number of items in list": the length of every drop-down history.
    int MaxItems = 15;

    // The registry slot of a tool: its running worker or null. The registry
    // does not own the workers; a worker that freed itself reads as null.
    QPointer<TToolThread> &Slot(TTool tool);

    // TToolHost
    bool CheckStartInput(TTool tool, QComboBox *hostBox, bool autoClear, QAbstractButton *clearButton,
                         TStatusBar *statusBar, int statusPanel, TAnimate *animation) override;
    void SetRunning(TTool tool, bool running) override;
    bool StartWorker(TTool tool, TToolThread *worker) override;
    void StopWorker(TTool tool) override;
    void AbandonStart(TTool tool) override;
    TToolThread *Worker(TTool tool) const override;
    TToolThread *MakeWorker(TTool tool) const override;
    bool ShuttingDown() const override { return m_shuttingDown || m_closing; }
    void UpdateRunningCaption() override;
    void AddToHistory(QComboBox *box) override;
    bool OptionChecked(const char *section, const char *key, bool designed) const override;
    QString OptionText(const char *section, const char *key, const QString &designed) const override;
    QAction *Action(const char *name) const override;
    QWidget *Window(const char *name) const override;
    void SendToTool(TTool target, const QString &host, bool start) override;

    // The tabs' start-up and option hooks, called on every tab in tab order.
    void BeforeSettingsRestore();
    void SettingsRestored();
    void OptionChanged(const char *section, const char *key);

    // The end of a run of `worker` (main thread): acts only when that worker
    // is the one registered for the tool.
    void ThreadDone(TTool tool, TToolThread *worker);
    void SetMainCaption(const QString &runningList);

    // Close: stops every running tool and waits for each, still serving
    // hand-offs, with the window's input blocked. False when a close is
    // already in progress (a second close is ignored).
    bool CloseCheck();
    // Exit and the end of the program: from now on nothing starts; every
    // worker is asked to end and joined, so none outlives the windows.
    void Shutdown();

private:
    void StopAndJoinAll();

    QMainWindow *m_window;
    std::array<TToolTab *, ToolCount> m_tabs{};
    // By tool; only the threaded tools' slots are ever used.
    std::array<QPointer<TToolThread>, ToolCount> m_registry;
    // What outlives the last worker of each tool: a new Start waits for it.
    std::array<std::shared_ptr<TWorkerLife>, ToolCount> m_lastLife;
    bool m_shuttingDown = false;
    bool m_closing = false;
};
