#include <QString>
#include <QtCore/QByteArray>

QString LayeringProbe() {
    return QString::fromLatin1(QByteArray("core"));
}
