#include "portscan/PortScanFullDataForm.h"

TPortScanFullDataForm::TPortScanFullDataForm(QWidget *parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("PortScanFullDataForm"));
    setWindowTitle(QStringLiteral("Port Scan Full DATA display"));
}
