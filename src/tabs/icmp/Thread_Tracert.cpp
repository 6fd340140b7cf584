#include "tabs/icmp/Thread_Tracert.h"

#include "core/Handoff.h"
#include "icmp/TraceRoute.h"
#include "ui/widgets/TListView.h"

#include <QTreeWidgetItem>

#include <map>
#include <memory>

namespace {

// The list item of each row the trace added, by its row number. Main thread
// only; shared by the steps, which may run after the worker's report is gone.
using TTraceRows = std::map<int, QTreeWidgetItem *>;

// Columns of lvTrace: Hop, IP Address, Hostname, Time, Error Message.
constexpr int kHostnameColumn = 2;

// Turns each call of the trace into one step on the main thread. The steps
// carry copies of what they show and are queued in order without waiting for
// the window; the blocking steps at the end of the worker run after all of them.
class TTraceSteps final : public TTraceReport {
public:
    explicit TTraceSteps(const Thread_Tracert &worker)
        : m_worker(worker), m_list(worker.UseListView), m_rows(std::make_shared<TTraceRows>()) {}

    void SetStatus(const QString &text) override { m_worker.PostPanelText(m_worker.StatusPanel, text); }
    void SetResolved(const QString &text) override { m_worker.PostPanelText(m_worker.ResolvedPanel, text); }
    void AddHop(const TTraceHop &hop) override {
        if (!m_list)
            return;
        qvx::PostToMainThread([list = m_list, rows = m_rows, hop] {
            QTreeWidgetItem *item = list->AddRow(
                {QString::number(hop.Hop), hop.IPAddress, hop.Hostname, hop.Time, hop.ErrorMessage});
            // A row that a Clear removed may have left its address to this one.
            std::erase_if(*rows, [item](const auto &entry) { return entry.second == item; });
            (*rows)[hop.Row] = item;
            list->scrollToItem(item);
        });
    }
    void SetHostname(int row, const QString &name) override {
        if (!m_list)
            return;
        qvx::PostToMainThread([list = m_list, rows = m_rows, row, name] {
            const auto it = rows->find(row);
            // Nothing to name once a Clear removed the row.
            if (it != rows->end() && list->indexOfTopLevelItem(it->second) >= 0)
                it->second->setText(kHostnameColumn, name);
        });
    }

private:
    const Thread_Tracert &m_worker;
    TListView *m_list;
    std::shared_ptr<TTraceRows> m_rows;
};

} // namespace

Thread_Tracert::Thread_Tracert(QObject *parent) : TToolThread(parent) {
    setObjectName(QStringLiteral("Thread_Tracert"));
}

void Thread_Tracert::Execute() {
    TTraceSettings settings;
    settings.Host = Host;
    settings.PingSize = PingSize;
    settings.PingTimeOut = PingTimeOut;
    settings.MaxNBofHOP = MaxNBofHOP;
    settings.UseDNSCache = UseDNSCache;
    // The probes' ping component and the reverse lookups are made in here, on
    // this thread, which serves their completions between the probes.
    TTraceSteps steps(*this);
    Succeeded = TTraceRoute(steps).Run(settings, [this] { return Terminated(); });
}
