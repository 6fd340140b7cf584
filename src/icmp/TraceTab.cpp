#include "icmp/TraceTab.h"

TTraceTab::TTraceTab(TForm1 *form, QWidget *parent) : QWidget(parent), m_form(form) {
    setObjectName(QStringLiteral("TabSheet4"));
}
