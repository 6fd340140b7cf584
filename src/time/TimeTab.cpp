#include "time/TimeTab.h"

TTimeTab::TTimeTab(TForm1 *form, QWidget *parent) : QWidget(parent), m_form(form) {
    setObjectName(QStringLiteral("TabSheet18"));
}
