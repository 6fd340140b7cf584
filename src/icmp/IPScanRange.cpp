#include "icmp/IPScanRange.h"

#include <QStringList>

namespace qvx::ipscan {

namespace {

constexpr qint64 Base = 255;

} // namespace

int FixedOctetsOf(const QString &classLetter) {
    if (classLetter == QLatin1String("A"))
        return 1;
    if (classLetter == QLatin1String("B"))
        return 2;
    if (classLetter == QLatin1String("C"))
        return 3;
    return 0;
}

QString ClassLetter(int fixedOctets) {
    switch (fixedOctets) {
    case 1:
        return QStringLiteral("A");
    case 2:
        return QStringLiteral("B");
    case 3:
        return QStringLiteral("C");
    default:
        return QString();
    }
}

qint64 MaxPosition(int fixedOctets) {
    if (fixedOctets < 1 || fixedOctets > 3)
        return -1;
    qint64 count = 1;
    for (int i = fixedOctets; i < 4; ++i)
        count *= Base;
    return count - 1;
}

QString HostPart(qint64 position, int fixedOctets) {
    QStringList octets;
    for (int i = fixedOctets; i < 4; ++i) {
        octets.prepend(QString::number(position % Base));
        position /= Base;
    }
    return octets.join(QLatin1Char('.'));
}

qint64 PositionOf(const QList<int> &hostOctets, int fixedOctets) {
    if (fixedOctets < 1 || fixedOctets > 3 || hostOctets.size() != 4 - fixedOctets)
        return -1;
    qint64 position = 0;
    for (int octet : hostOctets) {
        if (octet < 0 || octet > HostOctetMax)
            return -1;
        position = position * Base + octet;
    }
    return position;
}

int PercentDone(qint64 position, qint64 from, qint64 to) {
    if (to <= from)
        return 100;
    return int(((position - from) * 100) / (to - from));
}

int OctetValue(const QString &text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && !text.trimmed().isEmpty() && value >= 0 && value <= 255 ? value : -1;
}

} // namespace qvx::ipscan
