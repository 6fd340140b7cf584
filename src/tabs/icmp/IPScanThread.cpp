#include "tabs/icmp/IPScanThread.h"

#include "core/Handoff.h"
#include "icmp/IPScanRange.h"
#include "tabs/icmp/SimplePingThread.h"
#include "ui/widgets/TListView.h"
#include "ui/widgets/TStatusBar.h"

#include <QCoreApplication>

namespace {

// Columns of a range row.
enum { RangeIP, RangeMask, RangeClass, RangeFrom, RangeTo, RangePosition, RangeDone };

// An IPv6 row ("IPv6": its range from the first address; "Link": the hosts
// of ff02::1 on an interface); a row that reads as neither is not swept.
void ReadIPv6Row(const QTreeWidgetItem &item, TIPScanRange &range) {
    const QString kind = item.text(RangeClass);
    const QString text = item.text(RangeIP);
    if (kind == QLatin1String(IPScanClassIPv6)) {
        range.Kind = TIPScanRange::TKind::IPv6;
        qvx::ipscan::TAddress6 last;
        range.Checked = range.Checked && qvx::ipscan::ParseRange6(text, &range.First6, &last).isEmpty();
    } else if (kind == QLatin1String(IPScanClassLink)) {
        range.Kind = TIPScanRange::TKind::Link;
        range.Interface = text.section(QLatin1Char('%'), 1);
        range.Checked = range.Checked && !range.Interface.isEmpty();
    }
}

} // namespace

Thread_IPscan::Thread_IPscan(QObject *parent) : TToolThread(parent), m_scan(*this) {
    setObjectName(QStringLiteral("Thread_IPscan"));
}

void Thread_IPscan::Execute() {
    std::vector<TIPScanRange> ranges;
    QStringList results;
    Synchronize([&] {
        UseListViewForScan->SetSortOnClick(false);
        UseListViewForResult->SetSortOnClick(false);
        for (int row = 0; row < UseListViewForScan->RowCount(); ++row) {
            const QTreeWidgetItem *item = UseListViewForScan->topLevelItem(row);
            TIPScanRange range;
            range.Prefix = item->text(RangeIP);
            range.FixedOctets = qvx::ipscan::FixedOctetsOf(item->text(RangeClass));
            bool fromOk = false, toOk = false;
            range.From = item->text(RangeFrom).toLongLong(&fromOk);
            range.To = item->text(RangeTo).toLongLong(&toOk);
            range.Checked = item->checkState(0) == Qt::Checked && fromOk && toOk;
            ReadIPv6Row(*item, range);
            ranges.push_back(range);
        }
        for (int row = 0; row < UseListViewForResult->RowCount(); ++row)
            results << UseListViewForResult->Cell(row, 0);
    });
    m_scan.Run(Settings, ranges, results, [this] { return Terminated(); });
    Synchronize([this] {
        UseListViewForScan->SetSortOnClick(true);
        UseListViewForResult->SetSortOnClick(true);
    });
}

// The sweep reports every address it hands out: these steps are queued for
// the window without waiting for it, carrying copies of what they show, so
// the next address goes out at once. They run in order, before the blocking
// steps at the worker's end; the lists and the status bar outlive the worker.
void Thread_IPscan::SetStatus(const QString &text) {
    PostPanelText(StatusPanel, text);
}

void Thread_IPscan::SetSweepGauge(int percent) {
    qvx::PostToMainThread(
        [bar = StatusBar, panel = ScanGaugePanel, percent] { bar->SetGauge(panel, percent); });
}

void Thread_IPscan::SetLookupGauge(int percent) {
    qvx::PostToMainThread(
        [bar = StatusBar, panel = DNSGaugePanel, percent] { bar->SetGauge(panel, percent); });
}

void Thread_IPscan::SetRangeCell(int row, TIPScanRangeCell cell, const QString &text) {
    const int column = cell == TIPScanRangeCell::Position ? RangePosition : RangeDone;
    qvx::PostToMainThread([list = UseListViewForScan, row, column, text] {
        if (QTreeWidgetItem *item = list->topLevelItem(row))
            item->setText(column, text);
    });
}

// Called by probe ends on the main thread: the step runs there at once.
void Thread_IPscan::AddResult(const QString &address, const QString &msecs, const QString &name) {
    Synchronize([&] {
        UseListViewForResult->scrollToItem(UseListViewForResult->AddRow({address, msecs, name}));
    });
}

void Thread_IPscan::SetResultName(int row, const QString &text) {
    qvx::PostToMainThread([list = UseListViewForResult, row, text] {
        if (QTreeWidgetItem *item = list->topLevelItem(row))
            item->setText(2, text);
    });
}

void Thread_IPscan::StartProbe(const QString &address) {
    auto *probe = new Thread_Simple_Ping;
    // Its end and its deletion belong to the main thread, not to this worker.
    probe->moveToThread(QCoreApplication::instance()->thread());
    probe->Request.PingSize = Settings.PingSize;
    probe->Request.PingTimeOut = Settings.PingTimeOut;
    probe->Request.HostIP = address;
    probe->OnTerminate = [this, probe] {
        TIPScanProbe done;
        done.Address = probe->Request.HostIP;
        done.Failure = probe->Failure;
        done.Replied = probe->Result.TargetReplied();
        done.RoundTripTime = probe->Result.RoundTripTime;
        done.RoundTripUs = probe->Result.RoundTripUs;
        m_scan.ProbeDone(done);
    };
    probe->Resume();
}
