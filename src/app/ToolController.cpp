#include "app/ToolController.h"

#include "app/SettingsCatalogue.h"
#include "core/LogCategories.h"
#include "ui/ToolThread.h"
#include "ui/widgets/TAnimate.h"
#include "ui/widgets/TListView.h"
#include "ui/widgets/TStatusBar.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>

namespace {

const QString kWaitingForDNS = QStringLiteral("Waiting for DNS reply...");

// A click that runs the handler whatever the button's state: the controller
// clicks Clear and Stop buttons that a running switch may have disabled.
void Click(QAbstractButton *button) {
    if (button)
        Q_EMIT button->clicked(button->isChecked());
}

} // namespace

TToolController::TToolController(QMainWindow *window) : QObject(window), m_window(window) {
    setObjectName(QStringLiteral("ToolController"));
}

TToolController::~TToolController() {
    Shutdown();
}

void TToolController::AddTab(TToolTab *tab) {
    m_tabs[size_t(tab->Tool())] = tab;
}

QPointer<TToolThread> &TToolController::Slot(TTool tool) {
    Q_ASSERT(IsThreaded(tool));
    return m_registry[size_t(tool)];
}

TToolThread *TToolController::Worker(TTool tool) const {
    return IsThreaded(tool) ? m_registry[size_t(tool)].data() : nullptr;
}

TToolThread *TToolController::MakeWorker(TTool tool) const {
    return WorkerFactory ? WorkerFactory(tool) : nullptr;
}

bool TToolController::CheckStartInput(TTool tool, QComboBox *hostBox, bool autoClear,
                                      QAbstractButton *clearButton, TStatusBar *statusBar, int statusPanel,
                                      TAnimate *animation) {
    // One run per tool: a Start that reaches a tab whose worker is still
    // registered (a queued click, Enter on a hidden Start) does nothing.
    if (m_shuttingDown || m_closing || Worker(tool))
        return false;
    // The last worker may still hand over its final steps ("Stopped", sorting
    // back on) after its tab went idle: they land before the new run begins.
    if (const auto &life = m_lastLife[size_t(tool)]; life && !life->Ended())
        life->WaitServingEvents();
    if (hostBox && hostBox->currentText().isEmpty()) {
        if (statusBar)
            statusBar->SetPanelText(statusPanel, QStringLiteral("Error : you must enter a host"));
        return false;
    }
    if (autoClear)
        Click(clearButton);
    if (animation)
        animation->SetActive(true);
    if (hostBox && hostBox->lineEdit())
        hostBox->lineEdit()->selectAll();
    return true;
}

void TToolController::SetRunning(TTool tool, bool running) {
    if (TToolTab *tab = Tab(tool))
        tab->SetRunning(running);
}

bool TToolController::StartWorker(TTool tool, TToolThread *worker) {
    if (!worker) {
        // Nothing to run: the tab goes back to idle and says why.
        const TToolControls c = Tab(tool)->Controls();
        AbandonStart(tool);
        if (c.statusBar && c.statusPanel >= 0)
            c.statusBar->SetPanelText(c.statusPanel, QStringLiteral("Error : ") +
                                                         QLatin1String(ToolRow(tool).title) +
                                                         QStringLiteral(" is not available in this build"));
        return false;
    }
    if (Worker(tool) || m_shuttingDown || m_closing) {
        qCWarning(lcApp) << "Start of" << ToolRow(tool).title << "refused: a run is still registered";
        delete worker;
        return false;
    }
    const TToolControls c = Tab(tool)->Controls();
    if (!worker->StatusBar) {
        worker->StatusBar = c.statusBar;
        worker->StatusPanel = c.statusPanel;
        worker->ResolvedPanel = c.resolvedPanel;
    }
    if (!worker->SortedList)
        worker->SortedList = c.list;
    if (!worker->OnTerminate) {
        QPointer<TToolThread> self(worker);
        worker->OnTerminate = [this, tool, self] { ThreadDone(tool, self); };
    }
    Slot(tool) = worker;
    m_lastLife[size_t(tool)] = worker->Life();
    worker->Resume();
    UpdateRunningCaption();
    return true;
}

void TToolController::StopWorker(TTool tool) {
    if (QPushButton *stop = Tab(tool)->Controls().stop)
        stop->setEnabled(false);
    TToolThread *worker = Worker(tool);
    // Termination also wakes a worker that waits on its private event; the tab
    // returns to idle only when the worker has really ended.
    if (worker && worker->Running)
        worker->RequestTerminate();
}

void TToolController::AbandonStart(TTool tool) {
    const TToolControls c = Tab(tool)->Controls();
    if (c.animation)
        c.animation->SetActive(false);
    SetRunning(tool, false);
    UpdateRunningCaption();
}

void TToolController::ThreadDone(TTool tool, TToolThread *worker) {
    QPointer<TToolThread> &slot = Slot(tool);
    // A worker that is no longer the registered one must not end another run.
    if (!worker || slot != worker) {
        qCDebug(lcApp) << "End of an unregistered" << ToolRow(tool).title << "worker ignored";
        return;
    }
    const TToolControls c = Tab(tool)->Controls();
    worker->Running = false;
    if (worker->Succeeded)
        for (QComboBox *box : c.history)
            if (box)
                AddToHistory(box);
    if (c.finishReverseNames && c.list)
        for (int row = 0; row < c.list->RowCount(); ++row) {
            QTreeWidgetItem *item = c.list->topLevelItem(row);
            if (item->text(2) == kWaitingForDNS)
                item->setText(2, QStringLiteral("Reverse DNS not performed"));
        }
    if (c.animation)
        c.animation->SetActive(false);
    SetRunning(tool, false);
    UpdateRunningCaption();
}

void TToolController::UpdateRunningCaption() {
    QString running;
    for (int i = 0; i < ToolCount; ++i) {
        if (!IsThreaded(TTool(i)))
            continue;
        QPointer<TToolThread> &slot = m_registry[size_t(i)];
        if (slot && !slot->Running)
            slot = nullptr;
        if (slot)
            running += QLatin1String(ToolRow(TTool(i)).runningWord) + QStringLiteral(", ");
    }
    if (!running.isEmpty()) {
        running.chop(2);
        running = QStringLiteral("Thread currently running: [") + running + QStringLiteral("]");
    }
    SetMainCaption(running);
}

void TToolController::SetMainCaption(const QString &runningList) {
    // No event processing here: a queued click would run inside the end of a
    // worker, between its on-terminate handler and its last hand-offs.
    m_window->setWindowTitle(runningList.isEmpty()
                                 ? QStringLiteral("Quorvix")
                                 : QStringLiteral("Quorvix") + QString(8, QLatin1Char(' ')) + runningList);
}

void TToolController::AddToHistory(QComboBox *box) {
    const QString text = box->currentText();
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i) == text)
            return;
    const bool full = box->count() >= MaxItems;
    box->insertItem(0, text);
    if (full)
        box->removeItem(box->count() - 1);
    box->setCurrentIndex(0);
}

bool TToolController::OptionChecked(const char *section, const char *key, bool designed) const {
    const qvx::settings::Entry *entry = qvx::settings::Find(QLatin1String(section), QLatin1String(key));
    if (!entry)
        return designed;
    if (entry->action)
        if (QAction *action = Action(entry->action))
            return action->isChecked();
    if (OptionsWindow && entry->home == qvx::settings::Home::Options)
        if (auto *box = OptionsWindow->findChild<QAbstractButton *>(QLatin1String(entry->control)))
            return box->isChecked();
    return designed;
}

QString TToolController::OptionText(const char *section, const char *key, const QString &designed) const {
    const qvx::settings::Entry *entry = qvx::settings::Find(QLatin1String(section), QLatin1String(key));
    if (entry && OptionsWindow && entry->home == qvx::settings::Home::Options)
        if (auto *edit = OptionsWindow->findChild<QLineEdit *>(QLatin1String(entry->control)))
            return edit->text();
    return designed;
}

QAction *TToolController::Action(const char *name) const {
    return FindAction ? FindAction(name) : nullptr;
}

void TToolController::SendToTool(TTool target, const QString &host, bool start) {
    if (TToolTab *tab = Tab(target))
        tab->ReceiveHost(host, start);
}

void TToolController::BeforeSettingsRestore() {
    for (const TToolRow &row : ToolTable())
        if (TToolTab *tab = Tab(row.tool))
            tab->BeforeSettingsRestore();
}

void TToolController::SettingsRestored() {
    for (const TToolRow &row : ToolTable())
        if (TToolTab *tab = Tab(row.tool))
            tab->SettingsRestored();
}

void TToolController::OptionChanged(const char *section, const char *key) {
    for (const TToolRow &row : ToolTable())
        if (TToolTab *tab = Tab(row.tool))
            tab->OptionChanged(section, key);
}

QWidget *TToolController::Window(const char *name) const {
    return FindWindow ? FindWindow(name) : nullptr;
}

bool TToolController::CloseCheck() {
    if (m_closing)
        return false;
    m_closing = true;
    // Input is blocked while the workers end: a click during the wait must
    // not start a run that nobody waits for.
    const bool wasEnabled = m_window->isEnabled();
    m_window->setEnabled(false);
    for (int i = 0; i < ToolCount; ++i) {
        const TTool tool = TTool(i);
        TToolThread *worker = Worker(tool);
        if (!worker || !worker->Running)
            continue;
        // The worker frees itself: wait on what outlives it.
        auto life = worker->Life();
        Click(Tab(tool)->Controls().stop);
        life->WaitServingEvents();
    }
    m_window->setEnabled(wasEnabled);
    m_closing = false;
    return true;
}

void TToolController::Shutdown() {
    if (m_shuttingDown)
        return;
    m_shuttingDown = true;
    StopAndJoinAll();
}

void TToolController::StopAndJoinAll() {
    for (int i = 0; i < ToolCount; ++i) {
        TToolThread *worker = Worker(TTool(i));
        if (!worker)
            continue;
        auto life = worker->Life();
        worker->RequestTerminate();
        // The main thread serves the worker's last hand-offs until it has ended.
        life->WaitServingEvents();
    }
    // A worker whose run already ended ("Stopped", sorting back on) may still
    // hand over its last steps to the tab: they run before the tabs go.
    for (const std::shared_ptr<TWorkerLife> &life : m_lastLife)
        if (life && !life->Ended())
            life->WaitServingEvents();
}
