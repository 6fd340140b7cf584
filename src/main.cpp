#include "app/FormAbout.h"
#include "app/OptionForm.h"
#include "app/QvxApplication.h"
#include "app/TForm1.h"
#include "app/ToolController.h"
#include "app/VHForm.h"
#include "desktop/DBusNotifier.h"
#include "dns/DnsCache.h"
#include "notify/NotifySenders.h"
#include "tabs/dns/DNSCacheWindow.h"
#include "tabs/portscan/PortScanFullDataForm.h"

#include <QAction>
#include <QDateTime>
#include <QEvent>
#include <QTimer>

#include <cstdio>

namespace {

// Start-up measurements: prints the wall-clock time at which the main window
// is first painted, once.
class TShownReporter final : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint) {
            std::printf("qvx-shown-ms %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
            std::fflush(stdout);
            watched->removeEventFilter(this);
        }
        return false;
    }
};

} // namespace

int main(int argc, char *argv[]) {
    TQvxApplication app(argc, argv);
    // Notifications reach the desktop through its service on the session bus.
    TDBusNotifier desktopNotifier;
    SetDesktopNotifier(&desktopNotifier);
    // The title "Quorvix" is the main window's caption. It is not set as the
    // display name: the window system would append that to every caption,
    // including the one that names the running tools.

    // The windows come up in this order: the main window first, the options
    // dialog last, since restoring the settings needs all the others.
    TForm1 form1;
    TPortScanFullDataForm portScanFullDataForm;
    form1.PortScanFullDataForm = &portScanFullDataForm;
    portScanFullDataForm.DisplayAction = form1.Act_PortScanFullDATADisplay;
    TTDNSCache dnsCache;
    form1.TDNSCache = &dnsCache;
    TVHForm vhForm;
    form1.VHForm = &vhForm;
    TFormAbout formAbout;
    form1.FormAbout = &formAbout;
    TShownReporter shownReporter;
    if (qEnvironmentVariableIsSet("QVX_REPORT_SHOWN"))
        form1.installEventFilter(&shownReporter);
    // Its creation restores every setting, then shows the main window.
    TOptionForm optionForm(&form1);

    // Smoke starts of an installed program show the version history too.
    if (qEnvironmentVariableIsSet("QVX_OPEN_HISTORY"))
        QTimer::singleShot(0, form1.Act_Show_VersionH, &QAction::trigger);
    // Smoke starts and start-up measurements end the program on their own.
    const int quitAfter = qEnvironmentVariableIntValue("QVX_QUIT_AFTER_MS");
    if (quitAfter > 0)
        QTimer::singleShot(quitAfter, &app, &QCoreApplication::quit);
    const int result = QApplication::exec();
    // Exit ends the loop without the close check: every worker still running
    // is ended and joined here, before any window is taken apart.
    form1.Controller->Shutdown();
    qvx::StopNotificationSenders();
    if (TDnsCache *cache = TDnsCache::Instance())
        cache->Shutdown();
    SetDesktopNotifier(nullptr);
    return result;
}
