// Times one scan of the Port Scan tab, driven as a user would: host, range and
// simultaneous connections typed in, Start clicked, then the tab back to idle.
// Usage: portscan_bench SIMUL START STOP [HOST [ATTEMPT_TIMEOUT_MS]]
// (host 127.0.0.1 and the time-out's default when not given)
// Prints: simul=<n> ports=<n> seconds=<s> ports_per_s=<n> open=<n> peak_rss_kb=<n>
// The window is shown (offscreen it still paints); QVX_BENCH_HIDDEN=1 leaves it
// hidden, to tell the cost of painting from the rest.
#include "app/TForm1.h"
#include "app/ToolTable.h"
#include "tabs/portscan/PortScanFullDataForm.h"
#include "tabs/portscan/PortScanTab.h"
#include "ui/ToolThread.h"
#include "ui/widgets/TListView.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>

namespace {

long PeakRssKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s SIMUL START STOP [HOST [ATTEMPT_TIMEOUT_MS]]\n", argv[0]);
        return 2;
    }
    TForm1 form;
    TPortScanFullDataForm data;
    form.PortScanFullDataForm = &data;
    data.DisplayAction = form.Act_PortScanFullDATADisplay;
    if (!qEnvironmentVariableIsSet("QVX_BENCH_HIDDEN"))
        form.show();
    TPortScanTab *tab = form.TabSheet3;
    form.PageControl1->setCurrentWidget(tab);
    tab->ScanCB->setEditText(argc > 4 ? QString::fromLatin1(argv[4]) : QStringLiteral("127.0.0.1"));
    if (argc > 5)
        tab->PortScanAttemptTimeout = QString::fromLatin1(argv[5]);
    tab->ScanStartVal->setText(QString::fromLatin1(argv[2]));
    tab->ScanStopVal->setText(QString::fromLatin1(argv[3]));
    tab->PortScanSimulConn = QString::fromLatin1(argv[1]);
    QApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    tab->ScanStart->click();
    TToolThread *worker = form.Slot(TTool::PortScan);
    if (!worker) {
        std::fprintf(stderr, "the scan did not start\n");
        return 1;
    }
    worker->Life()->WaitServingEvents();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const int ports = tab->ScanStopVal->text().toInt() - tab->ScanStartVal->text().toInt() + 1;
    std::printf("simul=%s ports=%d seconds=%.3f ports_per_s=%.0f open=%d peak_rss_kb=%ld\n", argv[1], ports,
                seconds, ports / seconds, tab->lvPortScan->RowCount(), PeakRssKb());
    return 0;
}
