#include "dns/DNSTab.h"

TDNSTab::TDNSTab(TForm1 *form, QWidget *parent) : QWidget(parent), m_form(form) {
    setObjectName(QStringLiteral("TabSheet15"));
}
