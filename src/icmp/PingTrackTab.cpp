#include "icmp/PingTrackTab.h"

TPingTrackTab::TPingTrackTab(TForm1 *form, QWidget *parent) : QWidget(parent), m_form(form) {
    setObjectName(QStringLiteral("TabSheet14"));
}
