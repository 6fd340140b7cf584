#pragma once

#include "net/Wsocket.h"

#include <QString>
#include <QtGlobal>

#include <functional>

class TPing;

// What one probe is asked to do. Either HostIP (an address of either family,
// or a name that the engine resolves itself, blocking) or, when it is empty,
// HostName, which is looked up asynchronously on the probing thread first.
struct TSimplePingRequest {
    int PingSize = 56;
    int PingTimeOut = 500;
    // Sent only in trace mode; a plain probe sends the default 64.
    int TimeToLive = 64;
    bool DoNotFragmentPaket = false;
    QString HostName;
    QString HostIP;
    bool IsTracert = false;
    // The family a name may resolve to (Any: its IPv4 address when it has one).
    TAddressFamily Family = TAddressFamily::Any;
};

struct TSimplePingResult {
    // False when the host name could not be looked up (or Stop came during
    // the lookup): no echo was sent and the fields below stay empty.
    bool Probed = false;
    int LookupError = 0;

    QString ProbedHost;        // HostName of the request
    QString TargetAddress;     // address of the probed host: dotted, or RFC 5952 text
    bool IPv6 = false;         // the probed host is an IPv6 one
    QString ErrorText;         // text of the echo's status ("No error" for a reply)
    int Status = 0;            // the echo's status code
    quint32 RoundTripTime = 0; // ms
    qint64 RoundTripUs = 0;    // the same to the microsecond
    // What came back: 0/0 a reply, else a report's ICMP type and code; -1 when nothing did.
    int IcmpType = -1;
    int IcmpCode = -1;
    int ReplyDataSize = 0;
    bool NoReply = false; // the echo brought no reply from the target
    // True when anything came back: the target's reply or a report from a
    // router on the way (false for a time-out or a local failure).
    bool Answered = false;
    // What came back says the destination is unreachable.
    bool Unreachable = false;
    // The target itself replied to the echo that was sent.
    bool TargetReplied() const { return Probed && !NoReply && Status == 0; }
    // Trace mode only.
    // The address that answered ("0.0.0.0", or "::" for IPv6: nobody).
    QString ReplyingAddress;
    bool DestinationReached = false; // the target itself answered (addresses compared)
};

// One echo probe, the work of a single-probe worker: used by the trace for
// every hop and by the IP scan for every address. It runs on the calling
// thread, which must be the thread of `ping`: the lookup of HostName completes
// as an event of that thread, served while waiting, and a completion that came
// before the wait (a dotted name completes at once) is not missed.
class TSimplePing final {
public:
    explicit TSimplePing(TPing &ping);
    Q_DISABLE_COPY_MOVE(TSimplePing)

    TSimplePingResult Run(const TSimplePingRequest &request, const std::function<bool()> &stop = {});

private:
    TPing &m_ping;
};
