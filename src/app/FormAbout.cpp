#include "app/FormAbout.h"

TFormAbout::TFormAbout(QWidget *parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("About Quorvix"));
}
