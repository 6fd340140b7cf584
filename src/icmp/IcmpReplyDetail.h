#pragma once

#include "icmp/IcmpAnswer.h"
#include "platform/icmp/IcmpApi.h"

#include <QtGlobal>

// What the echo service's records tell beyond the spec's fields: the round
// trip to the microsecond, the ICMP type and code of what came back, and the
// family-neutral answer the tools read.
struct TIcmpTypeCode {
    // -1 when nothing came back (a time-out, a local failure).
    int Type = -1;
    int Code = -1;
};

qint64 RoundTripMicroseconds(const QvxIcmpEchoReply &reply);
// An echo reply is type 0 code 0; a report's type follows from its status.
TIcmpTypeCode IcmpTypeCode(const QvxIcmpEchoReply &reply);

// The answer of an IPv4 echo to `target` (network byte order).
TIcmpAnswer AnswerOf(const QvxIcmpEchoReply &reply, quint32 target);
// The answer of an IPv6 echo to `target`.
TIcmpAnswer AnswerOf(const QvxIcmp6EchoReply &reply, const sockaddr_in6 &target);
