#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// What the system knows of a link: the IPv6 addresses of ours on an
// interface, its hardware address, and the hardware addresses of its
// neighbours (the kernel's neighbour table). Addresses are RFC 5952 texts, a
// link-local one with its zone ("fe80::1%eth0"), as the echo engine writes them.
struct TLinkInterface {
    unsigned Index = 0; // 0: no such interface
    QString Name;
    QByteArray HardwareAddress;
    QStringList LinkLocal;
    QStringList Global;
};

// The interface named `name`.
TLinkInterface LinkInterface(const QString &name);
// The interfaces that are up and carry IPv6 multicast, by name, loopback left out.
QStringList LinkInterfaceNames();
// The IPv6 neighbours of interface `index` whose hardware address is known.
QHash<QString, QByteArray> LinkNeighbours(unsigned index);
// "52:54:00:12:34:56".
QString HardwareText(const QByteArray &address);
