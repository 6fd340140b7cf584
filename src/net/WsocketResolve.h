#pragma once

#include "net/Wsocket.h"

#include <QString>

#include <netinet/in.h>
#include <sys/socket.h>
#include <vector>

// How the socket turns its texts into what the system takes: a protocol name
// into a socket type and protocol number, a port text into a port, a host text
// into the addresses to try. Each gives the socket's own failure text.

struct TResolved {
    bool Ok = false;
    QString Message;
};

// One address of either family, with its port.
class TSocketAddress {
public:
    int Family() const { return m_storage.ss_family; }
    const sockaddr *Raw() const { return reinterpret_cast<const sockaddr *>(&m_storage); }
    sockaddr *Raw() { return reinterpret_cast<sockaddr *>(&m_storage); }
    socklen_t Length() const;
    quint16 Port() const;
    void SetPort(quint16 port);
    bool IsIPv4Broadcast() const;

    static TSocketAddress FromIPv4(in_addr addr, quint16 port = 0);
    // The wildcard address of `family` ("0.0.0.0" or "::").
    static TSocketAddress Any(int family, quint16 port = 0);
    // What the system filled in (getpeername, recvfrom, getaddrinfo).
    static TSocketAddress FromRaw(const sockaddr *addr, socklen_t length);

private:
    sockaddr_storage m_storage{};
};

// "udp" gives a datagram socket, any other known protocol a stream socket.
TResolved ResolveProto(const QString &text, int *type, int *protocol);
// A decimal port, or a service name of `proto` from the services database.
TResolved ResolvePort(const QString &text, const QString &proto, quint16 *port);
// An address text converted directly (a dotted address, an IPv6 address with
// or without brackets and scope), a name by a blocking system lookup: every
// address of `family` in the system's order of preference.
TResolved ResolveHost(const QString &text, TAddressFamily family, std::vector<TSocketAddress> *addresses);

// The host part of an address text: trimmed, an IPv6 address without its
// brackets.
QString HostText(const QString &text);
// A text of digits and dots only (untrimmed).
bool IsDottedText(const QString &text);
// A text the socket reads as an address, never as a name: dotted, or with a
// colon (no name has one).
bool IsLiteralText(const QString &host);
// Reads an address text (see HostText; no name): false when it is none.
bool ParseLiteral(const QString &host, TSocketAddress *out);
bool FamilyAllowed(TAddressFamily family, int af);
// The resolver's hint for `family`: AF_INET, AF_INET6 or AF_UNSPEC.
int FamilyHint(TAddressFamily family);
// Dotted for IPv4; for IPv6 the compressed form of RFC 5952 (section 4) with
// the zone of a scoped address after '%' (RFC 4007, section 11).
QString AddressText(const TSocketAddress &addr);
QString AddressText(in_addr addr);
