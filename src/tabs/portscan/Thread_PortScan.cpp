#include "tabs/portscan/Thread_PortScan.h"

#include "core/Handoff.h"
#include "portscan/PortScanEngine.h"
#include "ui/widgets/TListView.h"
#include "ui/widgets/TStatusBar.h"

#include <QPlainTextEdit>
#include <QTimer>

#include <mutex>

// The panels that change with every port (last sent, last received, status,
// gauge) show the latest state, at most 25 times a second: nobody reads
// faster, and a scan of tens of thousands of ports a second would otherwise
// keep the main thread painting them. A timer of the worker's thread (its
// waits dispatch it) hands on a state that changed since, so the last state
// always shows, also while the scan waits. Rows, data and the end go through
// the hand-off in order, each one.
class Thread_PortScan::Report final : public TPortScanReport {
public:
    explicit Report(Thread_PortScan &worker) : m_worker(worker) {
        m_flush.setSingleShot(true);
        m_flush.setInterval(kPanelIntervalMs);
        QObject::connect(&m_flush, &QTimer::timeout, [this] { FlushPanels(); });
    }

    void ScanBegins() override {
        Thread_PortScan &w = m_worker;
        w.Synchronize([&w] {
            if (w.StatusBar) {
                w.StatusBar->SetPanelText(kResolvedPanel, QString());
                w.StatusBar->SetPanelText(kStatusPanel, QString());
                w.StatusBar->SetPanelText(kLastSentPanel, QStringLiteral("0"));
                w.StatusBar->SetPanelText(kLastReceivedPanel, QStringLiteral("0"));
                w.StatusBar->SetGauge(kGaugePanel, 0);
            }
            if (w.DataMemo)
                w.DataMemo->clear();
        });
    }

    // The panels keep numbers: their texts are made when they are shown.
    void AttemptStarted(qint32 port, int pending) override {
        {
            std::lock_guard lock(m_panelsMutex);
            m_panels.LastSent = port;
            m_panels.Pending = pending;
            m_dirty = true;
        }
        PanelsChanged();
    }

    void AttemptAnswered(const TPortAnswer &answer) override {
        if (answer.Open) {
            Thread_PortScan *w = &m_worker;
            const QString port = QString::number(answer.Port);
            const QString peer = answer.Peer;
            const QString service = answer.Service;
            qvx::PostToMainThread([w, port, peer, service] {
                if (w->StatusBar)
                    w->StatusBar->SetPanelText(kResolvedPanel, peer);
                if (w->List)
                    w->List->scrollToItem(w->List->AddRow({port, service, QString()}));
            });
        }
        {
            std::lock_guard lock(m_panelsMutex);
            m_panels.LastReceived = answer.Port;
            m_panels.Pending = answer.Pending;
            m_panels.Gauge = answer.Gauge;
            m_dirty = true;
        }
        PanelsChanged();
    }

    // A chunk waits for the window: what the log takes is bounded by the engine.
    void DataReceived(const TPortData &data) override {
        Thread_PortScan &w = m_worker;
        const QString port = QString::number(data.Port);
        w.Synchronize([&w, &data, &port] {
            if (w.DataMemo) {
                w.DataMemo->appendPlainText(QStringLiteral("DATA begin for port ") + port +
                                            QStringLiteral(" [") + data.Service + QStringLiteral("]:"));
                w.DataMemo->appendPlainText(data.Text);
                w.DataMemo->appendPlainText(QStringLiteral("DATA end."));
                w.DataMemo->appendPlainText(QString());
            }
            if (w.List)
                for (int row = 0; row < w.List->RowCount(); ++row)
                    if (QTreeWidgetItem *item = w.List->topLevelItem(row); item->text(0) == port)
                        item->setText(kDataColumn, data.FirstLine);
        });
    }

    void LogLine(const QString &line) override {
        Thread_PortScan &w = m_worker;
        w.Synchronize([&w, &line] {
            if (w.DataMemo)
                w.DataMemo->appendPlainText(line);
        });
    }

    // The status goes after the panels' latest state, which it may replace.
    void Status(const QString &text) override {
        PostPanels();
        m_worker.SetStatus(text);
    }

private:
    // -1: unchanged since last shown.
    struct Panels {
        qint64 LastSent = -1;
        qint64 LastReceived = -1;
        int Pending = -1;
        int Gauge = -1;
    };

    static QString WaitingText(int pending) {
        return QStringLiteral("Waiting for ") + QString::number(pending) + QStringLiteral(" Replies");
    }

    static constexpr int kPanelIntervalMs = 40;

    // Worker thread: the first change after a quiet spell shows at once, the
    // rest when the timer comes.
    void PanelsChanged() {
        if (m_flush.isActive())
            return;
        PostPanels();
        m_flush.start();
    }

    void FlushPanels() {
        bool dirty = false;
        {
            std::lock_guard lock(m_panelsMutex);
            dirty = m_dirty;
        }
        if (!dirty)
            return;
        PostPanels();
        m_flush.start();
    }

    // One step at a time is on its way; it shows what is newest when it runs.
    void PostPanels() {
        std::lock_guard lock(m_panelsMutex);
        if (m_panelsPosted || !m_dirty)
            return;
        m_panelsPosted = true;
        qvx::PostToMainThread([this] { ShowPanels(); });
    }

    // Main thread.
    void ShowPanels() {
        Panels panels;
        {
            std::lock_guard lock(m_panelsMutex);
            panels = std::exchange(m_panels, Panels());
            m_panelsPosted = false;
            m_dirty = false;
        }
        TStatusBar *bar = m_worker.StatusBar;
        if (!bar)
            return;
        if (panels.LastSent >= 0)
            bar->SetPanelText(kLastSentPanel, QString::number(panels.LastSent));
        if (panels.LastReceived >= 0)
            bar->SetPanelText(kLastReceivedPanel, QString::number(panels.LastReceived));
        if (panels.Pending >= 0)
            bar->SetPanelText(kStatusPanel, WaitingText(panels.Pending));
        if (panels.Gauge >= 0)
            bar->SetGauge(kGaugePanel, panels.Gauge);
    }

    Thread_PortScan &m_worker;
    std::mutex m_panelsMutex;
    Panels m_panels;
    bool m_panelsPosted = false;
    bool m_dirty = false;
    QTimer m_flush;
};

Thread_PortScan::Thread_PortScan(QObject *parent) : TToolThread(parent) {
    setObjectName(QStringLiteral("Thread_PortScan"));
    StatusPanel = kStatusPanel;
    ResolvedPanel = kResolvedPanel;
}

Thread_PortScan::~Thread_PortScan() = default;

void Thread_PortScan::Execute() {
    // Sorting by a header click stays off while rows arrive; the worker's end
    // turns it back on.
    SortedList = List;
    if (List)
        Synchronize([this] { List->SetSortOnClick(false); });
    TPortScanSettings settings;
    settings.Host = ScanHost;
    settings.StartPort = StartPort;
    settings.StopPort = StopPort;
    settings.MaxPending = MaxPending;
    settings.AttemptTimeoutMs = AttemptTimeoutMs;
    settings.ViewData = ViewData;
    settings.ChargenProtect = ChargenProtect;
    Report report(*this);
    TPortScanEngine engine(settings, report, [this] { return Terminated(); });
    engine.Run();
    Succeeded = engine.Succeeded();
    // Every posted step has run once this returns: none refers to the report.
    Synchronize([] {});
}
