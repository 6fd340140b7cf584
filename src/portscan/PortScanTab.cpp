#include "portscan/PortScanTab.h"

TPortScanTab::TPortScanTab(TForm1 *form, QWidget *parent) : QWidget(parent), m_form(form) {
    setObjectName(QStringLiteral("TabSheet3"));
}
