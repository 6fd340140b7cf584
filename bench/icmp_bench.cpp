// Times one run of the Trace Route or the Ping tab with its real worker, driven
// as a user would: host typed in, Start clicked, then the run's end (the
// tool's ThreadDone: the tab back to idle).
// Usage: icmp_bench trace HOST | icmp_bench ping HOST COUNT
// Prints: tool=<trace|ping> ms=<n> rows=<n> status=<last status>
// QVX_BENCH_HIDDEN=1 leaves the window hidden, to tell the cost of painting.
#include "app/TForm1.h"
#include "app/ToolController.h"
#include "core/Handoff.h"
#include "tabs/dns/DNSCacheWindow.h"
#include "tabs/icmp/PingTab.h"
#include "tabs/icmp/TraceTab.h"
#include "ui/ToolThread.h"
#include "ui/widgets/TListView.h"
#include "ui/widgets/TStatusBar.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    const bool trace = argc >= 3 && std::strcmp(argv[1], "trace") == 0;
    const bool ping = argc >= 4 && std::strcmp(argv[1], "ping") == 0;
    if (!trace && !ping) {
        std::fprintf(stderr, "usage: %s trace HOST | %s ping HOST COUNT\n", argv[0], argv[0]);
        return 2;
    }
    TForm1 form;
    TTDNSCache cache;
    cache.SetLocalDNS(QStringLiteral("127.0.0.1"));
    form.TDNSCache = &cache;
    // The count the options dialog would hold.
    QWidget options;
    auto *count = new QLineEdit(&options);
    count->setObjectName(QStringLiteral("PingNB"));
    count->setText(ping ? QString::fromLatin1(argv[3]) : QStringLiteral("20"));
    form.Controller->OptionsWindow = &options;
    if (!qEnvironmentVariableIsSet("QVX_BENCH_HIDDEN"))
        form.show();
    const TTool tool = trace ? TTool::Trace : TTool::Ping;
    TToolTab *tab = form.Tab(tool);
    form.PageControl1->setCurrentWidget(tab);
    const TToolControls c = tab->Controls();
    c.history.first()->setEditText(QString::fromLatin1(argv[2]));
    QApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    c.start->click();
    TToolThread *worker = form.Slot(tool);
    if (!worker) {
        std::fprintf(stderr, "the run did not start: %s\n",
                     qPrintable(c.statusBar->PanelText(c.statusPanel)));
        return 1;
    }
    // The end of the run: the tab is idle again once its ThreadDone has run.
    const auto life = worker->Life();
    qvx::WaitServingEvents([&] { return form.Slot(tool).isNull(); }, 1);
    const qint64 ns = timer.nsecsElapsed();
    life->WaitServingEvents();
    std::printf("tool=%s ms=%.1f rows=%d status=%s\n", argv[1], double(ns) / 1e6, c.list->RowCount(),
                qPrintable(c.statusBar->PanelText(c.statusPanel)));
    return 0;
}
