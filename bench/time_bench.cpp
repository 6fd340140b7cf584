// Times one run of the Time tab over the given servers, driven as a user
// would: the servers in the list, the time-out typed in, Start clicked, then
// the tab back to idle. The window is shown (offscreen it still paints);
// QVX_BENCH_HIDDEN=1 leaves it hidden, to tell the cost of painting from the
// rest.
// Usage: time_bench TIMEOUT_MS ADDRESS...
// Prints: servers=<n> answered=<n> query_ms=<ms>
#include "app/TForm1.h"
#include "tabs/time/TimeTab.h"
#include "ui/widgets/TListView.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <cstdio>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TIMEOUT_MS ADDRESS...\n", argv[0]);
        return 2;
    }
    TForm1 form;
    if (!qEnvironmentVariableIsSet("QVX_BENCH_HIDDEN"))
        form.show();
    TTimeTab *tab = form.TabSheet18;
    form.PageControl1->setCurrentWidget(tab);
    tab->TimeTimeout->setText(QString::fromLatin1(argv[1]));
    for (int i = 2; i < argc; ++i)
        tab->AddTimeServer(QString::fromLocal8Bit(argv[i]), true);
    QApplication::processEvents();

    QElapsedTimer took;
    took.start();
    tab->TimeStart->click();
    if (!tab->TimeStart->isHidden()) {
        std::fprintf(stderr, "the run did not start\n");
        return 1;
    }
    // The run ends on the event loop: wait for the tab to go idle.
    while (tab->TimeStart->isHidden())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double ms = double(took.nsecsElapsed()) / 1e6;
    int answered = 0;
    for (int row = 0; row < tab->lvTime->RowCount(); ++row)
        answered += tab->lvTime->Cell(row, TTimeTab::ColLocal).isEmpty() ? 0 : 1;
    std::printf("servers=%d answered=%d query_ms=%.1f\n", argc - 2, answered, ms);
    return answered == argc - 2 ? 0 : 1;
}
