#pragma once

#include "dns/DnsCodec.h"

#include <QString>

#include <functional>

// What one question over TCP brought.
struct TDnsTcpAnswer {
    bool Answered = false;
    // Why there is no answer, in words.
    QString Error;
    dns::TDnsResponse Response;
};

// One question over TCP (RFC 1035 4.2.2: each message preceded by its length
// in two octets), for an answer that did not fit a datagram (TC set): the
// command line asks again this way. `server` is a dotted address. Runs on the
// calling thread, serving its events while it waits, for at most `timeoutMs`;
// `stop` is asked between events.
TDnsTcpAnswer AskOverTcp(const QString &server, quint16 port, quint16 id, const QString &name, quint16 qtype,
                         int timeoutMs, const std::function<bool()> &stop);
