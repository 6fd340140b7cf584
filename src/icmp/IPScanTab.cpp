#include "icmp/IPScanTab.h"

TIPScanTab::TIPScanTab(TForm1 *form, QWidget *parent) : QWidget(parent), m_form(form) {
    setObjectName(QStringLiteral("TabSheet11"));
}
