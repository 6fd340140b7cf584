#include "app/SysHelpersUi.h"

#include "app/SysHelpers.h"

#include <QLabel>
#include <QLineEdit>

void INCstr(QLabel *label) {
    QString text = label->text();
    INCstr(text);
    label->setText(text);
}

void INCstr(QLineEdit *edit) {
    QString text = edit->text();
    INCstr(text);
    edit->setText(text);
}
