#pragma once

#include "platform/icmp/IcmpApi.h"

#include <QtGlobal>

// What the echo service's record tells beyond the spec's fields: the round
// trip to the microsecond, and the ICMP type and code of what came back.
struct TIcmpTypeCode {
    // -1 when nothing came back (a time-out, a local failure).
    int Type = -1;
    int Code = -1;
};

qint64 RoundTripMicroseconds(const QvxIcmpEchoReply &reply);
// An echo reply is type 0 code 0; a report's type follows from its status.
TIcmpTypeCode IcmpTypeCode(const QvxIcmpEchoReply &reply);
