#include "net/WsocketResolve.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <netdb.h>

socklen_t TSocketAddress::Length() const {
    return Family() == AF_INET6 ? socklen_t(sizeof(sockaddr_in6)) : socklen_t(sizeof(sockaddr_in));
}

quint16 TSocketAddress::Port() const {
    if (Family() == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 *>(&m_storage)->sin6_port);
    return ntohs(reinterpret_cast<const sockaddr_in *>(&m_storage)->sin_port);
}

void TSocketAddress::SetPort(quint16 port) {
    if (Family() == AF_INET6)
        reinterpret_cast<sockaddr_in6 *>(&m_storage)->sin6_port = htons(port);
    else
        reinterpret_cast<sockaddr_in *>(&m_storage)->sin_port = htons(port);
}

bool TSocketAddress::IsIPv4Broadcast() const {
    return Family() == AF_INET &&
           reinterpret_cast<const sockaddr_in *>(&m_storage)->sin_addr.s_addr == htonl(INADDR_BROADCAST);
}

TSocketAddress TSocketAddress::FromIPv4(in_addr addr, quint16 port) {
    TSocketAddress a;
    auto *sin = reinterpret_cast<sockaddr_in *>(&a.m_storage);
    sin->sin_family = AF_INET;
    sin->sin_addr = addr;
    sin->sin_port = htons(port);
    return a;
}

TSocketAddress TSocketAddress::Any(int family, quint16 port) {
    if (family != AF_INET6)
        return FromIPv4(in_addr{htonl(INADDR_ANY)}, port);
    TSocketAddress a;
    auto *sin6 = reinterpret_cast<sockaddr_in6 *>(&a.m_storage);
    sin6->sin6_family = AF_INET6;
    sin6->sin6_addr = in6addr_any;
    sin6->sin6_port = htons(port);
    return a;
}

TSocketAddress TSocketAddress::FromRaw(const sockaddr *addr, socklen_t length) {
    TSocketAddress a;
    std::memcpy(&a.m_storage, addr, std::min<size_t>(length, sizeof a.m_storage));
    return a;
}

bool FamilyAllowed(TAddressFamily family, int af) {
    switch (family) {
    case TAddressFamily::IPv4:
        return af == AF_INET;
    case TAddressFamily::IPv6:
        return af == AF_INET6;
    case TAddressFamily::Any:
        break;
    }
    return af == AF_INET || af == AF_INET6;
}

int FamilyHint(TAddressFamily family) {
    switch (family) {
    case TAddressFamily::IPv4:
        return AF_INET;
    case TAddressFamily::IPv6:
        return AF_INET6;
    case TAddressFamily::Any:
        break;
    }
    return AF_UNSPEC;
}

QString HostText(const QString &text) {
    const QString host = text.trimmed();
    if (host.size() >= 2 && host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        return host.mid(1, host.size() - 2);
    return host;
}

bool IsDottedText(const QString &text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!(c.isDigit() || c == QLatin1Char('.')) || c.unicode() > 127)
            return false;
    return true;
}

bool IsLiteralText(const QString &host) {
    return IsDottedText(host) || host.contains(QLatin1Char(':'));
}

bool WSocketIsAddressText(const QString &text) {
    return IsLiteralText(HostText(text));
}

namespace {

bool ParseDotted(const QString &text, in_addr *out) {
    if (text == QLatin1String("255.255.255.255")) {
        out->s_addr = htonl(INADDR_BROADCAST);
        return true;
    }
    return inet_aton(text.toLatin1().constData(), out) != 0;
}

// An IPv6 address, with a zone by interface name or number ("fe80::1%lo").
bool ParseIPv6(const QString &text, TSocketAddress *out) {
    for (const QChar c : text)
        if (c.unicode() > 127 || c.isSpace())
            return false;
    addrinfo hints{};
    hints.ai_family = AF_INET6;
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo *list = nullptr;
    if (getaddrinfo(text.toLatin1().constData(), nullptr, &hints, &list) != 0 || !list)
        return false;
    *out = TSocketAddress::FromRaw(list->ai_addr, list->ai_addrlen);
    freeaddrinfo(list);
    return true;
}

QString CannotConvert(const QString &host, int code) {
    return QStringLiteral("WSocketResolveHost: Cannot convert host address '%1', Error #%2")
        .arg(host)
        .arg(code);
}

} // namespace

bool ParseLiteral(const QString &host, TSocketAddress *out) {
    if (IsDottedText(host)) {
        in_addr addr{};
        if (!ParseDotted(host, &addr))
            return false;
        *out = TSocketAddress::FromIPv4(addr);
        return true;
    }
    return host.contains(QLatin1Char(':')) && ParseIPv6(host, out);
}

QString AddressText(in_addr addr) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &addr, text, sizeof text);
    return QString::fromLatin1(text);
}

QString AddressText(const TSocketAddress &addr) {
    if (addr.Family() == AF_INET)
        return AddressText(reinterpret_cast<const sockaddr_in *>(addr.Raw())->sin_addr);
    if (addr.Family() != AF_INET6)
        return QStringLiteral("error");
    // The C library writes the RFC 5952 form: lower case, no leading zeros,
    // the longest run of two or more zero fields (the first of equals) as "::".
    const auto *sin6 = reinterpret_cast<const sockaddr_in6 *>(addr.Raw());
    char text[INET6_ADDRSTRLEN] = {};
    inet_ntop(AF_INET6, &sin6->sin6_addr, text, sizeof text);
    QString result = QString::fromLatin1(text);
    if (sin6->sin6_scope_id != 0) {
        char name[IF_NAMESIZE] = {};
        result += QLatin1Char('%') + (if_indextoname(sin6->sin6_scope_id, name)
                                          ? QString::fromLatin1(name)
                                          : QString::number(sin6->sin6_scope_id));
    }
    return result;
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

TResolved ResolveHost(const QString &text, TAddressFamily family, std::vector<TSocketAddress> *addresses) {
    const QString host = HostText(text);
    addresses->clear();
    if (host.size() >= 257)
        return {false,
                QStringLiteral("WSocketResolveHost: '") + host + QStringLiteral("' Invalid Hostname.")};
    if (IsLiteralText(host)) {
        TSocketAddress addr;
        if (!ParseLiteral(host, &addr))
            return {false,
                    QStringLiteral("WSocketResolveHost: '") + host + QStringLiteral("' Invalid IP address.")};
        if (!FamilyAllowed(family, addr.Family()))
            return {false, CannotConvert(host, WSAEAFNOSUPPORT)};
        addresses->push_back(addr);
        return {true, {}};
    }
    addrinfo hints{};
    hints.ai_family = FamilyHint(family);
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *list = nullptr;
    const QByteArray name = host.toUtf8();
    const int rc = getaddrinfo(name.constData(), nullptr, &hints, &list);
    if (rc != 0 || !list)
        return {false, CannotConvert(host, rc != 0 ? WSocketErrorFromGai(rc, errno) : WSAHOST_NOT_FOUND)};
    // In the order the system prefers (RFC 6724, as its configuration sets it).
    for (addrinfo *ai = list; ai; ai = ai->ai_next) {
        if (!FamilyAllowed(family, ai->ai_family))
            continue;
        const TSocketAddress addr = TSocketAddress::FromRaw(ai->ai_addr, ai->ai_addrlen);
        bool seen = false;
        for (const TSocketAddress &known : *addresses)
            seen = seen || (known.Length() == addr.Length() &&
                            std::memcmp(known.Raw(), addr.Raw(), addr.Length()) == 0);
        if (!seen)
            addresses->push_back(addr);
    }
    freeaddrinfo(list);
    if (addresses->empty())
        return {false, CannotConvert(host, WSAHOST_NOT_FOUND)};
    return {true, {}};
}

QString WSocketHostPortText(const QString &host, const QString &port) {
    const QString bare = HostText(host);
    if (bare.contains(QLatin1Char(':')) && !host.trimmed().startsWith(QLatin1Char('[')))
        return QLatin1Char('[') + bare + QStringLiteral("]:") + port;
    return host + QLatin1Char(':') + port;
}
