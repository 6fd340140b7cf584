#include "net/WsocketResolve.h"

#include "net/Wsocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <sys/socket.h>

bool IsDottedText(const QString &text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!(c.isDigit() || c == QLatin1Char('.')) || c.unicode() > 127)
            return false;
    return true;
}

bool WSocketIsAddressText(const QString &text) {
    return IsDottedText(text.trimmed());
}

bool ParseDotted(const QString &text, in_addr *out) {
    if (text == QLatin1String("255.255.255.255")) {
        out->s_addr = htonl(INADDR_BROADCAST);
        return true;
    }
    return inet_aton(text.toLatin1().constData(), out) != 0;
}

QString AddressText(in_addr addr) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &addr, text, sizeof text);
    return QString::fromLatin1(text);
}

TResolved ResolveProto(const QString &text, int *type, int *protocol) {
    const QString name = text.trimmed();
    const QString lower = name.toLower();
    *type = lower == QLatin1String("udp") ? SOCK_DGRAM : SOCK_STREAM;
    // The two that every connection names are known without reading the
    // protocol database on each connect (and on a machine without one).
    if (lower == QLatin1String("tcp") || lower == QLatin1String("udp")) {
        *protocol = lower == QLatin1String("tcp") ? IPPROTO_TCP : IPPROTO_UDP;
        return {true, {}};
    }
    bool numeric = false;
    const int number = name.toInt(&numeric);
    if (numeric && number >= 0 && number <= 255) {
        *protocol = number;
        return {true, {}};
    }
    protoent entry{};
    protoent *found = nullptr;
    char buffer[1024];
    if (!name.isEmpty() &&
        getprotobyname_r(name.toLatin1().constData(), &entry, buffer, sizeof buffer, &found) == 0 && found) {
        *protocol = found->p_proto;
        return {true, {}};
    }
    return {false, QStringLiteral("WSocketResolveProto: Invalid Protocol.")};
}

TResolved ResolvePort(const QString &text, const QString &proto, quint16 *port) {
    const QString name = text.trimmed();
    if (name.isEmpty())
        return {false, QStringLiteral("WSocketResolvePort: Invalid Port.")};
    if (name.at(0).isDigit()) {
        // A number must be all digits and fit a port: "80x" or "70000" would
        // otherwise connect somewhere the caller did not name.
        uint number = 0;
        for (const QChar c : name) {
            if (c >= u'0' && c <= u'9')
                number = number * 10 + (c.unicode() - u'0');
            if (c < u'0' || c > u'9' || number > 65535)
                return {false, QStringLiteral("WSocketResolvePort: Invalid Port.")};
        }
        *port = quint16(number);
        return {true, {}};
    }
    servent entry{};
    servent *found = nullptr;
    char buffer[1024];
    const QByteArray protoName = proto.trimmed().toLower().toLatin1();
    if (getservbyname_r(name.toLatin1().constData(), protoName.constData(), &entry, buffer, sizeof buffer,
                        &found) == 0 &&
        found) {
        *port = ntohs(quint16(found->s_port));
        return {true, {}};
    }
    return {
        false,
        QStringLiteral("WSocketResolvePort: Cannot convert port '%1', Error #%2").arg(name).arg(WSANO_DATA)};
}

TResolved ResolveHost(const QString &text, in_addr *addr) {
    const QString host = text.trimmed();
    if (host.size() >= 257)
        return {false,
                QStringLiteral("WSocketResolveHost: '") + host + QStringLiteral("' Invalid Hostname.")};
    if (IsDottedText(host)) {
        if (ParseDotted(host, addr))
            return {true, {}};
        return {false,
                QStringLiteral("WSocketResolveHost: '") + host + QStringLiteral("' Invalid IP address.")};
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *list = nullptr;
    const QByteArray name = host.toUtf8();
    const int rc = getaddrinfo(name.constData(), nullptr, &hints, &list);
    if (rc != 0 || !list) {
        const int code = rc != 0 ? WSocketErrorFromGai(rc, errno) : WSAHOST_NOT_FOUND;
        return {false, QStringLiteral("WSocketResolveHost: Cannot convert host address '%1', Error #%2")
                           .arg(host)
                           .arg(code)};
    }
    *addr = reinterpret_cast<sockaddr_in *>(list->ai_addr)->sin_addr;
    freeaddrinfo(list);
    return {true, {}};
}
