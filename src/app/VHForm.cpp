#include "app/VHForm.h"

TVHForm::TVHForm(QWidget *parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("VHForm"));
    setWindowTitle(QStringLiteral("Quorvix Version History"));
}
