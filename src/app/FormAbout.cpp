#include "app/FormAbout.h"

TFormAbout::TFormAbout(QWidget *parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("About Quorvix"));
}

void TFormAbout::LabelSupportClick() {}

void TFormAbout::CorvalentHomeClick() {}

void TFormAbout::QVXHomeClick() {}

void TFormAbout::DownHomeClick() {}
