#pragma once

// Shared by the ICMP tests that run in the routed network of
// tests/peers/peer-icmpnet.sh: which echo path this run must take, and which
// path the service took.

#include <QByteArray>
#include <QDir>
#include <QString>

#include <netinet/in.h>
#include <sys/socket.h>

// The run's path, from QVX_ICMP_PATH: "datagram" (net.ipv4.ping_group_range
// opened, the default), "raw" (closed, as root) or "none" (closed, without
// CAP_NET_RAW).
inline QString ExpectedIcmpPath() {
    const QByteArray path = qgetenv("QVX_ICMP_PATH");
    return path.isEmpty() ? QStringLiteral("datagram") : QString::fromLatin1(path);
}

// The kind of the ICMP (or, with AF_INET6, ICMPv6) sockets this process holds
// open: "datagram", "raw", or "none" when it holds none.
inline QString OpenIcmpPath(int family = AF_INET) {
    const int wanted = family == AF_INET6 ? int(IPPROTO_ICMPV6) : int(IPPROTO_ICMP);
    QString found = QStringLiteral("none");
    const QStringList fds = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
    for (const QString &name : fds) {
        const int fd = name.toInt();
        int domain = 0, protocol = 0, type = 0;
        socklen_t length = sizeof(int);
        if (getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &length) != 0 || domain != family)
            continue;
        length = sizeof(int);
        if (getsockopt(fd, SOL_SOCKET, SO_PROTOCOL, &protocol, &length) != 0 || protocol != wanted)
            continue;
        length = sizeof(int);
        getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length);
        found = type == SOCK_RAW ? QStringLiteral("raw") : QStringLiteral("datagram");
    }
    return found;
}

// The data of an echo request of `size` bytes: the engine's text, then blanks.
inline QByteArray EchoData(int size, const char *text) {
    QByteArray data(size, ' ');
    const QByteArray head(text);
    data.replace(0, qMin<qsizetype>(size, head.size()), head.left(size));
    return data;
}
