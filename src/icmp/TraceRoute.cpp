#include "icmp/TraceRoute.h"

#include "app/LogCategories.h"
#include "icmp/EventWait.h"
#include "icmp/IcmpInput.h"
#include "icmp/Ping.h"
#include "icmp/SimplePing.h"
#include "net/Wsocket.h"

namespace {

const QString WaitingForName = QStringLiteral("Waiting for DNS reply...");

bool CheckSettings(const TTraceSettings &s, QString *message) {
    return CheckIcmpRange(s.PingSize, IcmpSizeField, message) &&
           CheckIcmpRange(s.PingTimeOut, IcmpTimeoutField, message) &&
           CheckIcmpRange(s.MaxNBofHOP, IcmpMaxHopsField, message);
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
    QString problem;
    std::unique_ptr<TPing> ping;
    if (!CheckSettings(settings, &problem) || !(ping = TPing::Create(&problem))) {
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
        const TSimplePingResult result = probe.Run(request, stopped);
        if (stopped())
            break; // the probe in flight adds no row
        HopDone(hop, result);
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

void TTraceRoute::HopDone(int hop, const TSimplePingResult &probe) {
    TTraceHop row;
    row.Row = m_rows++;
    row.Hop = hop;
    if (probe.Probed) {
        row.IPAddress = probe.ReplyingAddress;
        row.Hostname = WaitingForName;
        // "Timeout" only when nothing came back; a router that reported shows its time.
        row.Time = probe.Answered ? QString::number(probe.RoundTripTime) + QStringLiteral(" ms")
                                  : QStringLiteral("Timeout");
        row.ErrorMessage = probe.ErrorText;
    } else {
        // The probe could not look the host up: nothing was sent, no address
        // to look up in reverse.
        row.ErrorMessage = QStringLiteral("Host '") + m_settings.Host + QStringLiteral("' not found");
    }
    m_report.AddHop(row);
    if (probe.Probed)
        StartReverseLookup(row.Row, row.IPAddress);
    if (probe.DestinationReached) {
        m_report.SetStatus(QStringLiteral("Host reached..."));
        m_loop = false;
        m_succeeded = true;
    } else if (hop >= m_settings.MaxNBofHOP) {
        m_report.SetStatus(QStringLiteral("Maximum number of HOPs reached (") +
                           QString::number(m_settings.MaxNBofHOP) + QLatin1Char(')'));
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
            m_report.SetHostname(row, QStringLiteral("Reverse DNS not performed"));
        }
        socket->Close();
    }
    m_lookups.clear();
    m_awaiting.clear();
    m_pending = 0;
}
