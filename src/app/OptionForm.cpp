#include "app/OptionForm.h"

TOptionForm::TOptionForm(QWidget *parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("OptionForm"));
    setWindowTitle(QStringLiteral("Quorvix Options"));
}
