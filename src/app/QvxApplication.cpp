#include "app/QvxApplication.h"

TQvxApplication::TQvxApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TQvxApplication::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        return false;
    }
}
