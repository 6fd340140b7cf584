// Filling and clearing the DNS result list with accessibility on, for
// bench/a11y.sh: the main window is shown on the DNS tab, 1,000 rows go into
// lvDNS through the tab's own row routine, then its Clear button empties it.
// Each time counts until the events that the change caused have been served
// (the accessibility bridge's among them), as processor time of the process,
// which other work on a shared machine does not stretch; the wall-clock time
// is printed beside it.
//   a11y_bench RUNS
// Prints: bridge=<yes|no> then a11y_fill_ms=<median> a11y_clear_ms=<median>.
// Without a bridge (a platform that has none) accessibility is switched on in
// the program itself, so Qt's own accessibility events are still made.
#include "app/TForm1.h"
#include "tabs/dns/DNSTab.h"
#include "ui/widgets/TListView.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int kRows = 1000;

// Serves what the change left pending: the posted events and what they
// post in turn, until a zero timer started after the change has fired.
void Settle() {
    bool served = false;
    QTimer::singleShot(0, [&served] { served = true; });
    while (!served)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Milliseconds of processor time of the whole process (every thread, the
// accessibility bridge's too), which a loaded machine does not stretch.
double CpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// What a screen reader's reading of a whole list asks: every cell's text.
void ReadAll(QWidget *list) {
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(list);
    for (int i = 0; view && i < view->childCount(); ++i)
        if (QAccessibleInterface *cell = view->child(i))
            (void)cell->text(QAccessible::Name);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    TForm1 form;
    form.show();
    form.PageControl1->setCurrentWidget(form.TabSheet15);
    // The user is in the list, where a screen reader follows what changes.
    form.activateWindow();
    form.TabSheet15->lvDNS->setFocus();
    Settle();
    const bool bridge = QAccessible::isActive();
    if (!bridge)
        QAccessible::setActive(true);
    std::printf("bridge=%s\n", bridge ? "yes" : "no");

    TDNSTab *dns = form.TabSheet15;
    std::vector<double> fills;
    std::vector<double> clears;
    for (int r = 0; r <= runs; ++r) { // the first run warms up
        QElapsedTimer timer;
        timer.start();
        double cpu = CpuMs();
        for (int i = 0; i < kRows; ++i)
            dns->AddResultRow(QStringLiteral("Answer #%1").arg(i), QStringLiteral("192.0.2.%1").arg(i % 250));
        Settle();
        const double fill = double(timer.nsecsElapsed()) / 1e6;
        const double fillCpu = CpuMs() - cpu;
        if (dns->lvDNS->RowCount() != kRows) {
            std::fprintf(stderr, "lvDNS holds %d rows, not %d\n", dns->lvDNS->RowCount(), kRows);
            return 1;
        }
        // A screen reader has read the list (every cell asked for its text)
        // and the user has selected a row.
        ReadAll(dns->lvDNS);
        dns->lvDNS->setCurrentItem(dns->lvDNS->topLevelItem(kRows / 2));
        Settle();
        timer.restart();
        cpu = CpuMs();
        dns->DNSClear->click();
        Settle();
        const double clear = double(timer.nsecsElapsed()) / 1e6;
        const double clearCpu = CpuMs() - cpu;
        if (dns->lvDNS->RowCount() != 0) {
            std::fprintf(stderr, "lvDNS not emptied\n");
            return 1;
        }
        std::printf("run %d fill_ms=%.1f (cpu %.1f) clear_ms=%.1f (cpu %.1f)\n", r, fill, fillCpu, clear,
                    clearCpu);
        if (r > 0) {
            fills.push_back(fillCpu);
            clears.push_back(clearCpu);
        }
    }
    std::printf("a11y_fill_ms=%.0f a11y_clear_ms=%.0f\n", Median(fills), Median(clears));
    return 0;
}
