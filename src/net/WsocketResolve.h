#pragma once

#include <QString>

#include <netinet/in.h>

// How the socket turns its texts into what the system takes: a protocol name
// into a socket type and protocol number, a port text into a port, a host text
// into an address. Each gives the socket's own failure text.

struct TResolved {
    bool Ok = false;
    QString Message;
};

// "udp" gives a datagram socket, any other known protocol a stream socket.
TResolved ResolveProto(const QString &text, int *type, int *protocol);
// A decimal port, or a service name of `proto` from the services database.
TResolved ResolvePort(const QString &text, const QString &proto, quint16 *port);
// A dotted address converted directly, a name by a blocking system lookup.
TResolved ResolveHost(const QString &text, in_addr *addr);

// A text of digits and dots only (untrimmed).
bool IsDottedText(const QString &text);
// inet_aton's reading, with the broadcast address allowed.
bool ParseDotted(const QString &text, in_addr *out);
QString AddressText(in_addr addr);
