#include "query/WhoisTab.h"

TWhoisTab::TWhoisTab(TForm1 *form, QWidget *parent) : QWidget(parent), m_form(form) {
    setObjectName(QStringLiteral("TabSheet1"));
}
