#include "icmp/PingTab.h"

TPingTab::TPingTab(TForm1 *form, QWidget *parent) : QWidget(parent), m_form(form) {
    setObjectName(QStringLiteral("TabSheet8"));
}
