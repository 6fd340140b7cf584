#pragma once

#include "icmp/TraceReport.h"
#include "net/Wsocket.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>

class TPing;
class TWSocket;
struct TSimplePingResult;

// The settings of one trace, as the Start handler copies them.
struct TTraceSettings {
    QString Host;
    int PingSize = 56;
    int PingTimeOut = 500;
    int MaxNBofHOP = 64;
    // Echoes sent to each hop, one after the other (the tab: 1).
    int ProbesPerHop = 1;
    // Look each hop's address up in reverse (the tab always does).
    bool ReverseNames = true;
    // True: Host is already an address (of either family) from the DNS
    // cache. False: every hop's probe looks Host up itself.
    bool UseDNSCache = true;
    // The family Host may resolve to (Any: a name's IPv4 address when it has one).
    TAddressFamily Family = TAddressFamily::Any;
    // End at a hop where a router reports the destination unreachable, as
    // traceroute does (the command line); the tab goes on to the last hop.
    bool StopAtUnreachable = false;
};

// A trace route: ProbesPerHop echoes per hop with the TTL (the IPv6 hop
// limit) set to the hop number, until the destination itself answers or the maximum number of hops
// was probed. Each hop's replying address is looked up in reverse while the next hops are
// probed; the trace then waits for the lookups still pending. Everything runs
// on the calling thread: the probes, and the lookups' completions, which it
// serves between the probes and while it waits, so none is lost.
//
// A worker drives it from its own thread: Run(settings) with a report whose
// calls are main-thread steps and `stop` its terminate request; the return
// value is Succeeded. Stop ends the trace after the probe in flight, whose hop
// adds no row, and does not wait for pending lookups: their rows are given
// "Reverse DNS not performed".
class TTraceRoute final {
public:
    explicit TTraceRoute(TTraceReport &report);
    ~TTraceRoute();
    Q_DISABLE_COPY_MOVE(TTraceRoute)

    bool Run(const TTraceSettings &settings, const std::function<bool()> &stop);
    // How the last run ended: "Host reached...", "Maximum number of HOPs
    // reached (n)", the report that ended it ("Destination host unreachable"),
    // why it could not start, or empty (stopped).
    QString Outcome() const { return m_outcome; }

private:
    void HopDone(int hop, const QList<TSimplePingResult> &probes);
    void StartReverseLookup(int row, const QString &address);
    void LookupDone(TWSocket *socket, int error);
    void EndLookups();

    TTraceReport &m_report;
    TTraceSettings m_settings;
    int m_rows = 0;
    int m_pending = 0;
    bool m_loop = true;
    bool m_succeeded = false;
    QString m_outcome;
    // The reverse lookups started, by row; a finished one stays until the end.
    std::map<int, std::unique_ptr<TWSocket>> m_lookups;
    std::map<int, bool> m_awaiting;
};
