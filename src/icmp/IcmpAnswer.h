#pragma once

#include <QString>
#include <QtGlobal>

// What came back for one echo, in either family: the target's reply, a
// router's (or the target's) report about the request, or nothing.
struct TIcmpAnswer {
    bool IPv6 = false;
    // Who answered or reported, dotted or in RFC 5952 text (with the zone of
    // a link-local address); empty when nothing came back.
    QString From;
    // The target itself answered: its reply, or a report it sent about the request.
    bool FromTarget = false;
    quint32 Status = 0;        // the status code of the echo service
    quint32 RoundTripTime = 0; // ms
    qint64 RoundTripUs = 0;    // the same to the microsecond
    int DataSize = 0;          // bytes echoed
    // The protocol's own type and code of what came back: ICMP's (0 the
    // reply, 3, 11, 12, ...) or ICMPv6's (129 the reply, 1, 2, 3, 4); -1 when
    // nothing did.
    int Type = -1;
    int Code = -1;
    int HopLimit = 0; // the reply's TTL or hop limit, 0 when unknown
    quint32 Mtu = 0;  // a packet too big report's MTU (IPv6)

    bool Answered() const { return !From.isEmpty(); }
    // A report that the destination is unreachable (ICMP type 3, ICMPv6 type 1).
    bool Unreachable() const { return Type == (IPv6 ? 1 : 3); }
};
