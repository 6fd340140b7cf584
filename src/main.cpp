#include "app/FormAbout.h"
#include "app/OptionForm.h"
#include "app/QvxApplication.h"
#include "app/TForm1.h"
#include "app/VHForm.h"
#include "dns/DNSCacheWindow.h"
#include "portscan/PortScanFullDataForm.h"

#include <QTimer>

int main(int argc, char *argv[]) {
    TQvxApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Quorvix"));

    // The windows come up in this order: the main window first, the options
    // dialog last, since restoring the settings needs all the others.
    TForm1 form1;
    TPortScanFullDataForm portScanFullDataForm(&form1);
    TTDNSCache dnsCache(&form1);
    TVHForm vhForm(&form1);
    TFormAbout formAbout(&form1);
    TOptionForm optionForm(&form1);
    form1.show();

    // Smoke starts and start-up measurements end the program on their own.
    const int quitAfter = qEnvironmentVariableIntValue("QVX_QUIT_AFTER_MS");
    if (quitAfter > 0)
        QTimer::singleShot(quitAfter, &app, &QCoreApplication::quit);
    return QApplication::exec();
}
