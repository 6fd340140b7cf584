#include "icmp/IcmpAddress.h"

#include <arpa/inet.h>

bool ParseDottedAddress(const QString &text, quint32 *networkOrder) {
    if (text.isEmpty() || text.size() > 64)
        return false;
    for (QChar c : text)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')))
            return false;
    in_addr addr{};
    if (inet_aton(text.toLatin1().constData(), &addr) == 0)
        return false;
    *networkOrder = addr.s_addr;
    return true;
}

QString DottedAddress(quint32 networkOrder) {
    in_addr addr{};
    addr.s_addr = networkOrder;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &addr, text, sizeof text);
    return QString::fromLatin1(text);
}

QString PreferIPv4(const QStringList &addresses) {
    for (const QString &address : addresses)
        if (!address.contains(QLatin1Char(':')))
            return address;
    return addresses.value(0);
}
