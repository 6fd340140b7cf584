#include "app/MainMenu.h"

#include "app/TForm1.h"
#include "app/ToolTable.h"
#include "tabs/dns/DNSCacheWindow.h"
#include "ui/Controls.h"
#include "ui/ToolTab.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace qvx {

using controls::MenuEntry;
using controls::SubMenu;

namespace {

// A menu entry that shows an action under another caption: it triggers the
// action and follows its checked and enabled state.
QAction *Mirror(QMenu *menu, const char *name, QAction *action, const QString &text) {
    auto *mirror = new QAction(text, menu);
    mirror->setObjectName(QLatin1String(name));
    mirror->setCheckable(action->isCheckable());
    mirror->setChecked(action->isChecked());
    mirror->setEnabled(action->isEnabled());
    QObject::connect(mirror, &QAction::triggered, action, [mirror, action] {
        // The mirror toggled itself; the action does so on its own trigger.
        mirror->setChecked(!mirror->isChecked());
        action->trigger();
    });
    QObject::connect(action, &QAction::changed, mirror, [mirror, action] {
        mirror->setChecked(action->isChecked());
        mirror->setEnabled(action->isEnabled());
        mirror->setVisible(action->isVisible());
    });
    menu->addAction(mirror);
    return mirror;
}

} // namespace

void BuildMainMenu(TForm1 *form) {
    TForm1 &f = *form;
    QMenuBar *bar = f.menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    const auto act = [&f](const char *name) { return f.Action(QLatin1String(name)); };

    f.File1 = bar->addMenu(QStringLiteral("&File"));
    f.File1->setObjectName(QStringLiteral("File1"));
    f.Save1 = SubMenu(f.File1, "Save1", QStringLiteral("Save..."));
    // One entry per export action, in the order of the tabs.
    for (const TToolRow &row : ToolTable())
        for (const TExportRow &exportRow : row.exports)
            if (exportRow.action)
                f.Save1->addAction(act(exportRow.action));
    f.File1->addSeparator();
    f.File1->addAction(f.Act_EXIT);

    f.Options1 = bar->addMenu(QStringLiteral("&Options"));
    f.Options1->setObjectName(QStringLiteral("Options1"));
    QMenu *whois = SubMenu(f.Options1, "Whois1", QStringLiteral("Whois"));
    whois->addActions({f.Act_WhoisBS, act("Act_DNS_CACHE_Whois"), f.Act_WhoisClear});
    // The IP Monitor shares the Ping entry: both are ping tools.
    QMenu *ping = SubMenu(f.Options1, "Ping2", QStringLiteral("Ping"));
    QMenu *ipMonitor = SubMenu(ping, "IPMonitor2", QStringLiteral("IP Monitor"));
    ipMonitor->addActions({act("Act_IPTrackRepeat"), f.Act_IPTrackPersistent, act("Act_IPTrackDNFP"),
                           act("Act_NotifyIPMonitor"), f.Act_IPTrackClear});
    ping->addSeparator();
    ping->addActions({act("Act_PingDNFP"), act("Act_DNS_CACHE_Ping"), f.Act_PingClear});
    QMenu *trace = SubMenu(f.Options1, "TraceRoute2", QStringLiteral("Trace Route"));
    trace->addActions({act("Act_DNS_CACHE_Tracert"), f.Act_TracertClear});
    QMenu *portScan = SubMenu(f.Options1, "PortScan1", QStringLiteral("Port Scan"));
    Mirror(portScan, "PortScanFullDATADisplay1", f.Act_PortScanFullDATADisplay,
           f.Act_PortScanFullDATADisplay->text() + QStringLiteral("..."));
    portScan->addActions({act("Act_PortScanVRPD"), act("Act_PortScanCP"), f.Act_PortScanClear});
    QMenu *ipScan = SubMenu(f.Options1, "IPScan2", QStringLiteral("IP Scan"));
    QMenu *method = SubMenu(ipScan, "ScanMethod2", act("Act_IPScanSM")->text());
    method->addAction(act("Act_IPScanSM_Ping"));
    ipScan->addAction(f.Act_IPScanClear);
    QMenu *netStats = SubMenu(f.Options1, "NetStats2", QStringLiteral("Net Stats"));
    netStats->addAction(act("Act_NetStatFilterIP"));
    Mirror(netStats, "NetStatFilterPort1", act("Act_NetStatFilterPort"), QStringLiteral("Filter Port = 0"));
    QMenu *dnsCache = SubMenu(f.Options1, "DnsCache1", QStringLiteral("Dns Cache"));
    dnsCache->addActions({act("Act_DNS_CACHE_Whois"), act("Act_DNS_CACHE_Finger"), act("Act_DNS_CACHE_Ping"),
                          act("Act_DNS_CACHE_Tracert"), act("Act_DNS_CACHE_Time")});
    dnsCache->addSeparator();
    QAction *showCache =
        MenuEntry(dnsCache, "ShowDNScacheWindows1", QStringLiteral("Show DNS cache Windows..."));
    QObject::connect(showCache, &QAction::triggered, form, [form] {
        if (form->TDNSCache)
            form->TDNSCache->ShowCache(form);
    });
    f.Options1->addSeparator();
    f.Options1->addActions({f.Act_Show_SysTray, f.Act_Show_MultiLines});
    f.Options1->addSeparator();
    f.Options1->addAction(f.Act_Show_Options);

    f.Windows1 = bar->addMenu(QStringLiteral("&Windows"));
    f.Windows1->setObjectName(QStringLiteral("Windows1"));
    for (const TToolRow &row : ToolTable()) {
        QWidget *page = f.Tab(row.tool);
        QObject::connect(MenuEntry(f.Windows1, row.windowsEntry, QString::fromLatin1(row.title)),
                         &QAction::triggered, form, [form, page] { form->ShowTab(page); });
    }

    f.Information1 = bar->addMenu(QStringLiteral("&Information"));
    f.Information1->setObjectName(QStringLiteral("Information1"));
    f.Information1->addAction(f.Act_Show_VersionH);
    f.Information1->addAction(f.Act_Show_Email2support);
    QMenu *web = SubMenu(f.Information1, "Webpages1", QStringLiteral("Web pages"));
    web->addActions({f.Act_Show_Web_Corvalent, f.Act_Show_Web_QVX, f.Act_Show_Web_Version});
    f.Information1->addSeparator();
    f.Information1->addAction(f.Act_Show_About);

    f.TrayPopup = new QMenu(form);
    f.TrayPopup->setObjectName(QStringLiteral("TrayPopup"));
    f.TrayPopup->addAction(f.Act_Show_Options);
    f.TrayPopup->addMenu(f.Information1);
    f.TrayPopup->addSeparator();
    f.TrayPopup->addAction(f.Act_EXIT);
}

} // namespace qvx
