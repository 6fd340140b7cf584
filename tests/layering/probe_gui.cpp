#include <QColor>

int LayeringProbe() {
    return QColor(Qt::red).red();
}
