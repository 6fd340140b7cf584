#include "query/FingerTab.h"

TFingerTab::TFingerTab(TForm1 *form, QWidget *parent) : QWidget(parent), m_form(form) {
    setObjectName(QStringLiteral("TabSheet2"));
}
