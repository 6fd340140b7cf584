#include "icmp/PingSequence.h"

#include "core/LogCategories.h"
#include "icmp/EventWait.h"
#include "icmp/IcmpInput.h"
#include "icmp/Ping.h"
#include "icmp/PingStatistics.h"

#include <QElapsedTimer>

#include <memory>

namespace {

bool CheckSettings(const TPingSettings &s, QString *message) {
    return CheckIcmpRange(s.PingSize, IcmpSizeFieldFor(s.Host, s.Family), message) &&
           CheckIcmpRange(s.PingTimeOut, IcmpTimeoutField, message) &&
           CheckIcmpRange(s.TimeToLive, IcmpTtlField, message) &&
           CheckIcmpRange(s.NBofPingToDo, IcmpCountField, message) &&
           CheckIcmpRange(s.IntervalMs, IcmpIntervalField, message);
}

} // namespace

TPingSequence::TPingSequence(TPingReport &report, QLocale locale)
    : m_report(report), m_locale(std::move(locale)) {}

bool TPingSequence::Run(const TPingSettings &settings, const std::function<bool()> &stop) {
    const auto stopped = [&stop] { return stop && stop(); };
    QString problem;
    std::unique_ptr<TPing> ping;
    if (!CheckSettings(settings, &problem) || !(ping = TPing::Create(&problem))) {
        m_report.SetStatus(problem);
        return false;
    }
    if (!settings.UseDNSCache)
        m_report.SetResolved(QString());
    m_report.SetStatus(QStringLiteral("Pinging..."));
    m_report.SetGauge(0);
    TPingStatistics statistics(m_report, m_locale);
    statistics.Reset();
    ping->SetSize(settings.PingSize);
    ping->SetTimeout(settings.PingTimeOut);
    ping->SetTTL(settings.TimeToLive);
    ping->Setflags(settings.DoNotFragmentPaket ? QVX_ICMP_FLAG_DF : 0);
    ping->SetFamily(settings.Family);

    QString address = settings.Host;
    if (!settings.UseDNSCache) {
        // The lookup completes as an event of this thread, served here: the
        // echoes that follow run on this thread too.
        bool done = false;
        quint16 error = 0;
        ping->OnDnsLookupDone = [&](TPing *, quint16 code) {
            done = true;
            error = code;
        };
        try {
            ping->DnsLookup(settings.Host);
        } catch (const std::exception &e) {
            qCWarning(lcIcmp) << e.what();
            done = true;
            error = 1;
        }
        ServeEventsUntil([&] { return done; }, stopped);
        ping->OnDnsLookupDone = nullptr;
        if (!done)
            return false; // stopped while looking up
        if (error != 0) {
            m_report.SetStatus(QStringLiteral("Host '") + settings.Host + QStringLiteral("' not found"));
            return false;
        }
        m_report.SetResolved(ping->DnsResult());
        address = ping->DnsResult();
    }
    ping->SetAddress(address);

    const qint64 count = settings.NBofPingToDo;
    QElapsedTimer sent;
    for (qint64 remaining = count; remaining > 0;) {
        sent.start();
        const int replies = ping->Ping();
        const qint64 ordinal = count - remaining + 1;
        statistics.HandleEcho(ordinal, replies, ping->GetReply(), ping->GetHostIP(), ping->GetTTL(),
                              settings.PingTimeOut);
        ReportEcho(*ping, ordinal, replies);
        --remaining;
        m_report.SetGauge(int(100 - remaining * 100 / count));
        if (remaining > 0 && !stopped() && settings.IntervalMs > 0)
            ServeEventsFor(int(qMax<qint64>(0, settings.IntervalMs - sent.elapsed())), stopped);
        if (remaining == 0 || stopped()) {
            m_report.SetStatus(QString());
            break;
        }
    }
    return true;
}

void TPingSequence::ReportEcho(const TPing &ping, qint64 ordinal, int replies) {
    const TIcmpAnswer answer = ping.GetAnswer();
    TPingEcho echo;
    echo.Ordinal = ordinal;
    echo.Address = ping.GetHostIP();
    echo.IPv6 = ping.Engine()->IPv6();
    echo.From = answer.From;
    echo.Replied = replies > 0;
    echo.RoundTripTime = answer.RoundTripTime;
    echo.RoundTripUs = answer.RoundTripUs;
    echo.IcmpType = answer.Type;
    echo.IcmpCode = answer.Code;
    echo.DataSize = answer.DataSize;
    echo.Ttl = ping.GetTTL();
    echo.Status = ping.GetErrorCode();
    echo.StatusText = ping.GetErrorString();
    m_report.EchoDone(echo);
}
