#pragma once

#include "net/Wsocket.h"

#include <QString>

#include <climits>
#include <optional>

// The numeric settings of the ICMP tools and their ranges. A tab's Start
// handler checks its edits with CheckIcmpNumber before it starts anything; the
// engines check their settings again.
struct TIcmpField {
    const char *Name;
    int Min;
    int Max;
};

// The largest echo payload that IPv4 carries: 65535 - 20 (IP) - 8 (ICMP).
inline constexpr TIcmpField IcmpSizeField{"Size (bytes)", 0, 65507};
// And IPv6: 65535 bytes of payload - 8 (ICMPv6).
inline constexpr TIcmpField Icmp6SizeField{"Size (bytes)", 0, 65527};
inline constexpr TIcmpField IcmpTimeoutField{"Timeout (ms)", 1, INT_MAX};
inline constexpr TIcmpField IcmpTtlField{"TTL", 1, 255};
inline constexpr TIcmpField IcmpCountField{"Number of ping to do", 1, INT_MAX};
inline constexpr TIcmpField IcmpMaxHopsField{"Maximum number of hops", 1, 255};
// Settings of the command line only: the pause between two echoes (the tab
// sends the next at once), and the probes a trace sends to each hop (the tab
// one; the cap keeps a run's records small).
inline constexpr TIcmpField IcmpIntervalField{"Interval (ms)", 0, INT_MAX};
inline constexpr TIcmpField IcmpProbesField{"Probes per hop", 1, 1000};
// IP scan: probes and reverse lookups at once are the count + 1; 0 is one at
// a time. Up to 1024 threads, so that a class C goes out at once.
inline constexpr TIcmpField IPScanThreadsField{"Simultaneous ping threads", 0, 1024};
inline constexpr TIcmpField IPScanLookupsField{"Simultaneous DNS lookups", 0, 255};
// IP monitor rounds.
inline constexpr TIcmpField PingTrackRepeatField{"Number of Repeat", 0, INT_MAX};
inline constexpr TIcmpField PingTrackDelayField{"Delay to RePing (s)", 0, INT_MAX};
inline constexpr TIcmpField PingTrackNotifyField{"If timeout X times", 0, INT_MAX};

// The size field for echoes to `host`: IPv6's for an IPv6 address or when
// IPv6 is asked for, else IPv4's (a name may resolve to an IPv4 address).
const TIcmpField &IcmpSizeFieldFor(const QString &host, TAddressFamily family = TAddressFamily::Any);

// The decimal number in `text` (blanks around it allowed) when it lies in the
// field's range; otherwise nothing, and `message` names the field and range.
std::optional<int> CheckIcmpNumber(const QString &text, const TIcmpField &field, QString *message);
// The same for a number already converted.
bool CheckIcmpRange(qint64 value, const TIcmpField &field, QString *message);
