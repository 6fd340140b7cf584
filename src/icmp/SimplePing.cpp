#include "icmp/SimplePing.h"

#include "core/LogCategories.h"
#include "icmp/EventWait.h"
#include "icmp/Ping.h"
#include "net/Wsocket.h"

namespace {

constexpr int PlainTtl = 64;

} // namespace

TSimplePing::TSimplePing(TPing &ping) : m_ping(ping) {}

TSimplePingResult TSimplePing::Run(const TSimplePingRequest &request, const std::function<bool()> &stop) {
    TSimplePingResult result;
    m_ping.SetSize(request.PingSize);
    m_ping.SetTimeout(request.PingTimeOut);
    m_ping.SetTTL(request.IsTracert ? request.TimeToLive : PlainTtl);
    m_ping.Setflags(request.DoNotFragmentPaket ? QVX_ICMP_FLAG_DF : 0);
    m_ping.SetFamily(request.Family);

    QString address = request.HostIP;
    if (address.isEmpty()) {
        bool done = false;
        quint16 error = 0;
        m_ping.OnDnsLookupDone = [&](TPing *, quint16 code) {
            done = true;
            error = code;
        };
        try {
            m_ping.DnsLookup(request.HostName);
        } catch (const std::exception &e) {
            qCWarning(lcIcmp) << e.what();
            done = true;
            error = WSAEINVAL;
        }
        ServeEventsUntil([&] { return done; }, [&] { return stop && stop(); });
        if (!done) {
            m_ping.CancelDnsLookup();
            error = WSAEINTR;
        }
        m_ping.OnDnsLookupDone = nullptr;
        if (error != 0) {
            result.LookupError = error;
            return result;
        }
        address = m_ping.DnsResult();
    }
    m_ping.SetAddress(address);
    const int replies = m_ping.Ping();
    const TIcmpAnswer answer = m_ping.GetAnswer();
    result.Probed = true;
    result.ProbedHost = request.HostName;
    result.TargetAddress = m_ping.GetHostIP();
    result.IPv6 = m_ping.Engine()->IPv6();
    result.RoundTripTime = answer.RoundTripTime;
    result.RoundTripUs = answer.RoundTripUs;
    result.IcmpType = answer.Type;
    result.IcmpCode = answer.Code;
    result.ReplyDataSize = answer.DataSize;
    result.NoReply = replies == 0;
    result.Answered = answer.Answered();
    result.Unreachable = answer.Unreachable();
    result.Status = m_ping.GetErrorCode();
    result.ErrorText = m_ping.GetErrorString();
    if (request.IsTracert) {
        result.ReplyingAddress = answer.Answered() ? answer.From
                                 : result.IPv6     ? QStringLiteral("::")
                                                   : QStringLiteral("0.0.0.0");
        result.DestinationReached = answer.FromTarget;
    }
    return result;
}
