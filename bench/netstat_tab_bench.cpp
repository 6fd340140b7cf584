// The Net Stats tab's own refresh, for bench/netstat.sh, run inside the
// namespace that holds the connections: a Thread_NetStat with both automatic
// refreshes off makes one pass into a shown LV_NETSTAT (offscreen), from its
// start to its end: the connection table read through QVX_NetStat, every row
// handed to the list, the user's sort applied, and the 62 counters read (the
// counter lists themselves are left out). The library's objects are made
// before the clock starts, as the tab makes them in the worker's construction.
//   netstat_tab_bench RUNS
// Prints: rows=<n> tab_ms=<median> (and every sample).
#include "netstat/Usenetstatdll.h"
#include "tabs/netstat/Thread_NetStat.h"
#include "ui/ToolThread.h"
#include "ui/widgets/TListView.h"
#include "ui/widgets/TStatusBar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    Usenetstatdll::LoadAllNetStatFunctionsFrom(QStringLiteral(QVX_NETSTAT_DIR));
    if (!Usenetstatdll::MissingNetStatExports().isEmpty()) {
        std::fprintf(stderr, "QVX_NetStat not bound\n");
        return 1;
    }
    TListView list;
    list.SetColumns(
        {"Protocol", "Local IP", "Port", "Service Name", "Distant IP", "Port", "Service Name", "State"},
        {65, 100, 45, 120, 100, 45, 120, 143});
    list.resize(900, 600);
    list.show();
    // The user sorted by local port: every refresh sorts the rebuilt list again.
    Q_EMIT list.header()->sectionClicked(2);
    TStatusBar bar;
    bar.AddLabel(QStringLiteral("Number of connections"));
    bar.AddText();

    std::vector<double> samples;
    for (int r = 0; r <= runs; ++r) { // the first pass warms up
        auto *worker = new Thread_NetStat(TNetStatSettings{});
        worker->LV_NETSTAT = &list;
        worker->StatusBar = &bar;
        const auto life = worker->Life();
        QElapsedTimer timer;
        timer.start();
        worker->Resume();
        life->WaitServingEvents();
        if (r > 0)
            samples.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!worker->Succeeded) {
            std::fprintf(stderr, "refresh failed: %s\n", qPrintable(bar.PanelText(1)));
            return 1;
        }
        QCoreApplication::processEvents(); // its end, then its deletion
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::printf("samples tab_ms:");
    for (double v : samples)
        std::printf(" %.1f", v);
    std::sort(samples.begin(), samples.end());
    std::printf("\nrows=%d tab_ms=%.1f\n", list.RowCount(), samples[samples.size() / 2]);
    return 0;
}
