#include "netstat/NetStatTab.h"

TNetStatTab::TNetStatTab(TForm1 *form, QWidget *parent) : QWidget(parent), m_form(form) {
    setObjectName(QStringLiteral("TabSheet6"));
}
