#include <QtWidgets/QWidget>

int LayeringProbe() {
    return sizeof(QWidget);
}
