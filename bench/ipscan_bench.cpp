// Times one scan of the IP Scan tab with its real worker, driven as a user
// would: a class C range typed into the editor and added, the time-out typed
// in, the simultaneous threads and lookups set in the options, Start clicked.
// sweep_ms runs from Start to the end of the sweep phase (the first result row
// waiting for its name), scan_ms to the tab back to idle, reverse lookups
// included.
// Usage: ipscan_bench PREFIX FIRST LAST THREADS [TIMEOUT_MS] [LOOKUPS]
//   (PREFIX the three fixed octets, "198.51.100")
// Prints: threads=<n> handout_ms=<n> sweep_ms=<n> scan_ms=<n> live=<n> named=<n> status=<last status>
// (handout_ms: Start to the last address handed out to a probe)
// QVX_BENCH_HIDDEN=1 leaves the window hidden, to tell the cost of painting.
#include "app/TForm1.h"
#include "app/ToolController.h"
#include "core/Handoff.h"
#include "tabs/icmp/IPScanTab.h"
#include "ui/ToolThread.h"
#include "ui/widgets/TListView.h"
#include "ui/widgets/TStatusBar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstdio>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s PREFIX FIRST LAST THREADS [TIMEOUT_MS] [LOOKUPS]\n", argv[0]);
        return 2;
    }
    const QStringList prefix = QString::fromLatin1(argv[1]).split(QLatin1Char('.'));
    if (prefix.size() != 3) {
        std::fprintf(stderr, "PREFIX must be three octets, as 198.51.100\n");
        return 2;
    }
    TForm1 form;
    // The counts the options dialog would hold.
    QWidget options;
    const auto option = [&options](const char *name, const QString &text) {
        auto *edit = new QLineEdit(&options);
        edit->setObjectName(QLatin1String(name));
        edit->setText(text);
    };
    option("IPScanSimulThread", QString::fromLatin1(argv[4]));
    option("IPScanSimulConn", argc > 6 ? QString::fromLatin1(argv[6]) : QStringLiteral("1"));
    form.Controller->OptionsWindow = &options;
    if (!qEnvironmentVariableIsSet("QVX_BENCH_HIDDEN"))
        form.show();
    auto *tab = static_cast<TIPScanTab *>(form.Tab(TTool::IPScan));
    form.PageControl1->setCurrentWidget(tab);
    tab->RC->click();
    tab->IP1->setText(prefix[0]);
    tab->IP2->setText(prefix[1]);
    tab->IP3->setText(prefix[2]);
    tab->RIP14->setText(QString::fromLatin1(argv[2]));
    tab->RIP24->setText(QString::fromLatin1(argv[3]));
    tab->AddIPrangeToScan->click();
    if (tab->IP2ScanList->RowCount() != 1) {
        std::fprintf(stderr, "the range was not added\n");
        return 1;
    }
    tab->PingT3->setText(argc > 5 ? QString::fromLatin1(argv[5]) : QStringLiteral("500"));
    QApplication::processEvents();

    // The sweep ends where the lookups begin: the first result row is then
    // marked as waiting for its name (a hand-off, so on this thread, at once).
    QElapsedTimer timer;
    qint64 sweepNs = -1;
    QObject::connect(
        tab->IPresult->model(), &QAbstractItemModel::dataChanged, tab, [&](const QModelIndex &topLeft) {
            if (sweepNs < 0 && topLeft.data().toString() == QLatin1String("Waiting for DNS reply..."))
                sweepNs = timer.nsecsElapsed();
        });
    // The last address handed out: the range row's next position passes its "To".
    qint64 handoutNs = -1;
    const QString beyond = QString::number(QString::fromLatin1(argv[3]).toInt() + 1);
    QObject::connect(tab->IP2ScanList->model(), &QAbstractItemModel::dataChanged, tab,
                     [&](const QModelIndex &topLeft) {
                         if (handoutNs < 0 && topLeft.column() == 5 && topLeft.data().toString() == beyond)
                             handoutNs = timer.nsecsElapsed();
                     });
    timer.start();
    tab->IPScanStart->click();
    TToolThread *worker = form.Slot(TTool::IPScan);
    if (!worker) {
        std::fprintf(stderr, "the scan did not start: %s\n",
                     qPrintable(tab->IPScanStatusBar->PanelText(TIPScanTab::StatusPanel)));
        return 1;
    }
    const auto life = worker->Life();
    qvx::WaitServingEvents([&] { return form.Slot(TTool::IPScan).isNull(); }, 1);
    const qint64 scanNs = timer.nsecsElapsed();
    life->WaitServingEvents();
    if (sweepNs < 0) // nothing answered: no lookup phase
        sweepNs = scanNs;
    int named = 0;
    for (int row = 0; row < tab->IPresult->RowCount(); ++row) {
        const QString name = tab->IPresult->Cell(row, TIPScanTab::ColNsLookUp);
        named += name.isEmpty() || name == QLatin1String("Reverse DNS not performed") ? 0 : 1;
    }
    std::printf("threads=%s handout_ms=%.1f sweep_ms=%.1f scan_ms=%.1f live=%d named=%d status=%s\n", argv[4],
                double(handoutNs) / 1e6, double(sweepNs) / 1e6, double(scanNs) / 1e6,
                tab->IPresult->RowCount(), named,
                qPrintable(tab->IPScanStatusBar->PanelText(TIPScanTab::StatusPanel)));
    return 0;
}
