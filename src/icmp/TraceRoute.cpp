#include "icmp/TraceRoute.h"

#include "core/LogCategories.h"
#include "icmp/EventWait.h"
#include "icmp/IcmpInput.h"
#include "icmp/Ping.h"
#include "icmp/SimplePing.h"
#include "net/Wsocket.h"

#include <algorithm>

namespace {

const QString WaitingForName = QStringLiteral("Waiting for DNS reply...");

bool CheckSettings(const TTraceSettings &s, QString *message) {
    return CheckIcmpRange(s.PingSize, IcmpSizeFieldFor(s.Host, s.Family), message) &&
           CheckIcmpRange(s.PingTimeOut, IcmpTimeoutField, message) &&
           CheckIcmpRange(s.MaxNBofHOP, IcmpMaxHopsField, message) &&
           CheckIcmpRange(s.ProbesPerHop, IcmpProbesField, message);
}

} // namespace

TTraceRoute::TTraceRoute(TTraceReport &report) : m_report(report) {}

TTraceRoute::~TTraceRoute() = default;

bool TTraceRoute::Run(const TTraceSettings &settings, const std::function<bool()> &stop) {
    const auto stopped = [&stop] { return stop && stop(); };
    m_settings = settings;
    m_rows = m_pending = 0;
    m_loop = true;
    m_succeeded = false;
    m_outcome.clear();
    QString problem;
    std::unique_ptr<TPing> ping;
    if (!CheckSettings(settings, &problem) || !(ping = TPing::Create(&problem))) {
        m_outcome = problem;
        m_report.SetStatus(problem);
        return false;
    }
    if (!settings.UseDNSCache)
        m_report.SetResolved(QString());
    m_report.SetStatus(QStringLiteral("Starting Trace"));
    TSimplePing probe(*ping);
    for (int hop = 1; !stopped() && m_loop; ++hop) {
        m_report.SetStatus(QStringLiteral("Tracing route to ") + settings.Host +
                           QStringLiteral(" with TTL = ") + QString::number(hop) + QStringLiteral(" ..."));
        TSimplePingRequest request;
        if (settings.UseDNSCache)
            request.HostIP = settings.Host;
        else
            request.HostName = settings.Host;
        request.PingSize = settings.PingSize;
        request.PingTimeOut = settings.PingTimeOut;
        request.TimeToLive = hop;
        request.IsTracert = true;
        request.Family = settings.Family;
        QList<TSimplePingResult> results;
        while (results.size() < settings.ProbesPerHop && !stopped()) {
            results << probe.Run(request, stopped);
            // Nothing was sent without the host's address: no use asking again.
            if (!results.last().Probed)
                break;
            if (results.size() < settings.ProbesPerHop)
                ServePendingEvents(); // names that came in meanwhile
        }
        if (stopped())
            break; // the hop in flight adds no row
        HopDone(hop, results);
        ServePendingEvents(); // names that came in meanwhile
    }
    if (!stopped() && m_pending > 0) {
        m_report.SetStatus(QStringLiteral("Waiting for ") + QString::number(m_pending) +
                           QStringLiteral(" DNS reply..."));
        ServeEventsUntil([this] { return m_pending == 0; }, stopped);
    }
    EndLookups();
    m_report.SetStatus(QString());
    return m_succeeded;
}

void TTraceRoute::HopDone(int hop, const QList<TSimplePingResult> &probes) {
    // The probe whose texts the row shows: one that reached the target, else
    // one that got an answer, else the last.
    auto shown = std::find_if(probes.begin(), probes.end(),
                              [](const TSimplePingResult &probe) { return probe.DestinationReached; });
    if (shown == probes.end())
        shown = std::find_if(probes.begin(), probes.end(),
                             [](const TSimplePingResult &probe) { return probe.Answered; });
    if (shown == probes.end())
        shown = probes.end() - 1;
    TTraceHop row;
    row.Row = m_rows++;
    row.Hop = hop;
    if (shown->Probed) {
        row.IPAddress = shown->ReplyingAddress;
        row.Hostname = m_settings.ReverseNames ? WaitingForName : QString();
        // "Timeout" only when nothing came back; a router that reported shows its time.
        row.Time = shown->Answered ? QString::number(shown->RoundTripTime) + QStringLiteral(" ms")
                                   : QStringLiteral("Timeout");
        row.ErrorMessage = shown->ErrorText;
        row.DestinationReached = shown->DestinationReached;
        for (const TSimplePingResult &probe : probes)
            row.Probes.append({probe.Answered, probe.RoundTripTime, probe.ReplyingAddress, probe.ErrorText,
                               probe.RoundTripUs, probe.IcmpType, probe.IcmpCode, probe.IPv6});
    } else {
        // The probe could not look the host up: nothing was sent, no address
        // to look up in reverse.
        row.ErrorMessage = QStringLiteral("Host '") + m_settings.Host + QStringLiteral("' not found");
    }
    m_report.AddHop(row);
    if (shown->Probed && m_settings.ReverseNames)
        StartReverseLookup(row.Row, row.IPAddress);
    if (row.DestinationReached) {
        m_outcome = QStringLiteral("Host reached...");
        m_report.SetStatus(m_outcome);
        m_loop = false;
        m_succeeded = true;
    } else if (m_settings.StopAtUnreachable && shown->Answered && shown->Unreachable) {
        m_outcome = shown->ErrorText;
        m_report.SetStatus(m_outcome);
        m_loop = false;
    } else if (hop >= m_settings.MaxNBofHOP) {
        m_outcome = QStringLiteral("Maximum number of HOPs reached (") +
                    QString::number(m_settings.MaxNBofHOP) + QLatin1Char(')');
        m_report.SetStatus(m_outcome);
        m_loop = false;
    }
}

void TTraceRoute::StartReverseLookup(int row, const QString &address) {
    auto socket = std::make_unique<TWSocket>();
    socket->Tag = row;
    socket->OnDnsLookupDone = [this](TWSocket *sender, int error) { LookupDone(sender, error); };
    TWSocket *raw = socket.get();
    m_lookups[row] = std::move(socket);
    m_awaiting[row] = true;
    ++m_pending;
    try {
        raw->ReverseDnsLookup(address);
    } catch (const ESocketException &e) {
        qCWarning(lcIcmp) << "reverse lookup of" << address << "refused:" << e.Message();
        if (m_awaiting[row])
            LookupDone(raw, WSAEINVAL);
    }
}

void TTraceRoute::LookupDone(TWSocket *socket, int error) {
    const int row = socket->Tag;
    if (!m_awaiting[row])
        return;
    m_awaiting[row] = false;
    m_report.SetHostname(row, error == 0 ? socket->DnsResult() : QString());
    --m_pending;
    if (!m_loop && m_pending > 0)
        m_report.SetStatus(QStringLiteral("Waiting for ") + QString::number(m_pending) +
                           QStringLiteral(" Dns reply..."));
}

void TTraceRoute::EndLookups() {
    for (auto &[row, socket] : m_lookups) {
        if (m_awaiting[row]) {
            m_awaiting[row] = false;
            socket->OnDnsLookupDone = nullptr;
            m_report.SetHostname(row, QString::fromLatin1(TraceNameNotPerformed));
        }
        socket->Close();
    }
    m_lookups.clear();
    m_awaiting.clear();
    m_pending = 0;
}
