#include "app/TForm1.h"

#include "dns/DNSTab.h"
#include "icmp/IPScanTab.h"
#include "icmp/PingTab.h"
#include "icmp/PingTrackTab.h"
#include "icmp/TraceTab.h"
#include "netstat/NetStatTab.h"
#include "portscan/PortScanTab.h"
#include "query/FingerTab.h"
#include "query/WhoisTab.h"
#include "time/TimeTab.h"

#include <QTabWidget>

TForm1::TForm1(QWidget *parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quorvix"));
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    setCentralWidget(PageControl1);

    TabSheet1 = new TWhoisTab(this);
    TabSheet2 = new TFingerTab(this);
    TabSheet15 = new TDNSTab(this);
    TabSheet14 = new TPingTrackTab(this);
    TabSheet8 = new TPingTab(this);
    TabSheet4 = new TTraceTab(this);
    TabSheet3 = new TPortScanTab(this);
    TabSheet11 = new TIPScanTab(this);
    TabSheet6 = new TNetStatTab(this);
    TabSheet18 = new TTimeTab(this);
    PageControl1->addTab(TabSheet1, QStringLiteral("&Whois"));
    PageControl1->addTab(TabSheet2, QStringLiteral("&Finger"));
    PageControl1->addTab(TabSheet15, QStringLiteral("DNS"));
    PageControl1->addTab(TabSheet14, QStringLiteral("IP &Monitor"));
    PageControl1->addTab(TabSheet8, QStringLiteral("P&ing"));
    PageControl1->addTab(TabSheet4, QStringLiteral("&Trace Route"));
    PageControl1->addTab(TabSheet3, QStringLiteral("&Port Scan"));
    PageControl1->addTab(TabSheet11, QStringLiteral("&IP Scan"));
    PageControl1->addTab(TabSheet6, QStringLiteral("Net Stats"));
    PageControl1->addTab(TabSheet18, QStringLiteral("Time"));

    setMinimumSize(680, 300);
    resize(680, 508);
}
