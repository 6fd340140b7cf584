#include "tabs/icmp/Thread_Ping.h"

#include "core/Handoff.h"
#include "icmp/PingSequence.h"
#include "ui/Glyphs.h"
#include "ui/widgets/TListView.h"
#include "ui/widgets/TPerformanceGraph.h"
#include "ui/widgets/TStatusBar.h"

#include <QLabel>
#include <QTreeWidgetItem>

#include <array>
#include <memory>

namespace {

// The row the run added last and the next column of it to fill. Main thread
// only; shared by the steps, which may run after the worker's report is gone.
struct TLastRow {
    QTreeWidgetItem *Item = nullptr;
    int NextColumn = 1;
};

// Turns each call of the ping sequence into one step on the main thread. The
// steps carry copies of what they show and are queued in order without waiting
// for the window: an echo is paced by the network, not by thread switches, and
// the blocking steps at the end of the worker still run after all of them.
class TPingSteps final : public TPingReport {
public:
    explicit TPingSteps(const Thread_Ping &worker)
        : m_worker(worker), m_statusBar(worker.StatusBar),
          m_gaugePanel(worker.GaugePanel), m_labels{worker.Label_Send, worker.Label_Received,
                                                    worker.Label_Lost, worker.Label_Min,
                                                    worker.Label_Max,  worker.Label_Moy},
          m_list(worker.UseListView), m_graph(worker.PingGraph), m_row(std::make_shared<TLastRow>()) {}

    void SetStatus(const QString &text) override { m_worker.PostPanelText(m_worker.StatusPanel, text); }
    void SetResolved(const QString &text) override { m_worker.PostPanelText(m_worker.ResolvedPanel, text); }
    void SetGauge(int position) override {
        if (m_statusBar && m_gaugePanel >= 0)
            qvx::PostToMainThread(
                [bar = m_statusBar, panel = m_gaugePanel, position] { bar->SetGauge(panel, position); });
    }
    void SetLabelText(TPingLabel label, const QString &text) override {
        if (QLabel *target = Label(label))
            qvx::PostToMainThread([target, text] { target->setText(text); });
    }
    void SetLabelHint(TPingLabel label, const QString &hint) override {
        if (QLabel *target = Label(label))
            qvx::PostToMainThread([target, hint] { target->setToolTip(hint); });
    }
    void SetLabelTag(TPingLabel label, int tag) override {
        if (QLabel *target = Label(label))
            qvx::PostToMainThread([target, tag] { target->setProperty("Tag", tag); });
    }
    void AddRow(const QString &caption) override {
        if (!m_list)
            return;
        qvx::PostToMainThread([list = m_list, row = m_row, caption] {
            row->Item = list->AddRow({caption});
            row->NextColumn = 1;
            list->scrollToItem(row->Item);
        });
    }
    void AddSubItem(const QString &text) override {
        if (!m_list)
            return;
        qvx::PostToMainThread([list = m_list, row = m_row, text] {
            if (QTreeWidgetItem *item = LastRow(list, *row))
                item->setText(row->NextColumn++, text);
        });
    }
    void SetRowImage(int image) override {
        if (!m_list)
            return;
        qvx::PostToMainThread([list = m_list, row = m_row, image] {
            if (QTreeWidgetItem *item = LastRow(list, *row))
                item->setIcon(0, qvx::Glyph(image));
        });
    }
    void AddGraphPoint(quint32 rgb, int value) override {
        if (m_graph)
            qvx::PostToMainThread(
                [graph = m_graph, rgb, value] { graph->AddPoint(QColor::fromRgb(rgb), value); });
    }
    void UpdateGraph() override {
        if (m_graph)
            qvx::PostToMainThread([graph = m_graph] { graph->Update(); });
    }

private:
    // The run's last row while it is still in the list; null once a Clear
    // removed it (rows are only ever appended, so it is the list's last one).
    static QTreeWidgetItem *LastRow(TListView *list, const TLastRow &row) {
        const int count = list->RowCount();
        return count > 0 && list->topLevelItem(count - 1) == row.Item ? row.Item : nullptr;
    }
    QLabel *Label(TPingLabel label) const { return m_labels[size_t(label)]; }
    const Thread_Ping &m_worker;
    TStatusBar *m_statusBar;
    int m_gaugePanel;
    std::array<QLabel *, 6> m_labels; // in TPingLabel order
    TListView *m_list;
    TPerformanceGraph *m_graph;
    std::shared_ptr<TLastRow> m_row;
};

} // namespace

Thread_Ping::Thread_Ping(QObject *parent) : TToolThread(parent) {
    setObjectName(QStringLiteral("Thread_Ping"));
}

void Thread_Ping::Execute() {
    TPingSettings settings;
    settings.Host = Host;
    settings.PingSize = PingSize;
    settings.PingTimeOut = PingTimeOut;
    settings.TimeToLive = TimeToLive;
    settings.NBofPingToDo = NBofPingToDo;
    settings.DoNotFragmentPaket = DoNotFragmentPaket;
    settings.UseDNSCache = UseDNSCache;
    // The ping component is built in here, on this thread, by the sequence:
    // its lookups complete as events of the thread that made it.
    TPingSteps steps(*this);
    Succeeded = TPingSequence(steps).Run(settings, [this] { return Terminated(); });
}
