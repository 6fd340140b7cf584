#include "icmp/PingTrack.h"

#include "icmp/IcmpInput.h"
#include "icmp/Ping.h"
#include "icmp/SimplePing.h"
#include "net/Wsocket.h"

namespace {

const QString NotFound = QStringLiteral("Not found");

bool CheckSettings(const TPingTrackSettings &s, QString *message) {
    return CheckIcmpRange(s.PingSize, IcmpSizeFieldFor(QString(), s.Family), message) &&
           CheckIcmpRange(s.PingTimeOut, IcmpTimeoutField, message) &&
           CheckIcmpRange(s.TimeToLive, IcmpTtlField, message);
}

} // namespace

QString PingTrackNotifyText(const QString &server, const QString &address, qint64 count, qint64 waitSeconds) {
    return server + QStringLiteral(" [") + address + QStringLiteral("] Is unreacheable since ") +
           QString::number(count * qMax<qint64>(waitSeconds, 0)) + QStringLiteral(" seconds (") +
           QString::number(count) + QStringLiteral(" Pings where sended)");
}

TPingTrack::TPingTrack(TPingTrackReport &report) : m_report(report) {}

int TPingTrack::Run(const TPingTrackSettings &settings, const std::function<bool()> &stop) {
    m_settings = settings;
    m_stop = stop;
    const auto stopped = [this] { return m_stop && m_stop(); };
    int round = 0;
    m_report.SetRound(round);
    QString problem;
    std::unique_ptr<TPing> ping;
    if (!CheckSettings(settings, &problem) || !(ping = TPing::Create(&problem))) {
        m_report.SetStatus(problem);
        return round;
    }
    m_report.SetStatus(QStringLiteral("Pinging..."));
    m_report.SetGauge(0);
    for (int row = 0, rows = m_report.RowCount(); row < rows; ++row)
        m_report.SetCell(row, TPingTrackColumn::Error,
                         m_report.Row(row).IPAddress == NotFound ? QStringLiteral("1") : QStringLiteral("0"));

    TSimplePing probe(*ping);
    bool loop = settings.Repeat;
    qint64 remaining = settings.NBOfRepeat;
    do {
        for (int row = 0; row < m_report.RowCount() && !stopped(); ++row) {
            ProbeRow(probe, row);
            m_report.SetGauge(int(((row + 1) * 100) / qMax(1, m_report.RowCount())));
        }
        m_report.SetRound(++round);
        if (!loop || stopped())
            break;
        m_report.SetStatus(QStringLiteral("Waiting ") + QString::number(settings.WaitForRepeat) +
                           QStringLiteral(" seconds to reping..."));
        if (!settings.IsPersistant && --remaining < 1)
            loop = false;
        else
            m_report.Pause(settings.WaitForRepeat * 1000);
    } while (loop && !stopped());
    m_report.SetStatus(QString());
    return round;
}

void TPingTrack::ProbeRow(TSimplePing &probe, int row) {
    const TPingTrackRow current = m_report.Row(row);
    m_report.SetStatus(QStringLiteral("Pinging ") + current.Server + QStringLiteral("..."));
    if (current.IPAddress == NotFound)
        return; // skipped until deleted and added again
    TSimplePingRequest request;
    request.PingSize = m_settings.PingSize;
    request.PingTimeOut = m_settings.PingTimeOut;
    request.TimeToLive = m_settings.TimeToLive;
    request.DoNotFragmentPaket = m_settings.DoNotFragmentPaket;
    request.Family = m_settings.Family;
    // The trace mode is the one that sends our own TTL.
    request.IsTracert = true;
    if (current.IPAddress.isEmpty())
        request.HostName = current.Server;
    else
        request.HostIP = current.IPAddress;
    const TSimplePingResult result = probe.Run(request, m_stop);
    if (!result.Probed) {
        if (result.LookupError == WSAEINTR)
            return; // Stop came during the lookup
        m_report.SetStatus(QStringLiteral("Host '") + current.Server + QStringLiteral("' not found"));
        m_report.SetCell(row, TPingTrackColumn::IPAddress, NotFound);
        m_report.SetCell(row, TPingTrackColumn::Error, QStringLiteral("1"));
        return;
    }
    m_report.SetCell(row, TPingTrackColumn::IPAddress, result.TargetAddress);
    m_report.SetCell(row, TPingTrackColumn::Bytes,
                     QString::number(result.ReplyDataSize) + QStringLiteral(" Bytes"));
    // Answered means the target's echo reply came back (a zero-size echo
    // counts too), not a router's report.
    const bool answered = !result.NoReply && result.Status == 0;
    if (answered) {
        m_report.SetImage(row, PingTrackImageUp);
        m_report.SetCell(row, TPingTrackColumn::Time,
                         QString::number(result.RoundTripTime) + QStringLiteral(" ms"));
        m_report.SetCell(row, TPingTrackColumn::Error, QStringLiteral("0"));
    } else {
        m_report.SetCell(row, TPingTrackColumn::Time, QStringLiteral("Timeout"));
        const qint64 count = current.Error.toLongLong() + 1;
        m_report.SetCell(row, TPingTrackColumn::Error, QString::number(count));
        const int threshold = m_settings.NotifyAfterTimeout;
        if (threshold > 0) {
            m_report.SetImage(row, count >= threshold ? PingTrackImageAlert : PingTrackImageDown);
            if (count % threshold == 0)
                m_report.Notify(PingTrackNotifyText(current.Server, result.TargetAddress, count,
                                                    m_settings.Repeat ? m_settings.WaitForRepeat : 0));
        } else {
            m_report.SetImage(row, PingTrackImageAlert);
        }
    }
    m_report.SetCell(row, TPingTrackColumn::TTL, QString::number(m_settings.TimeToLive));
    m_report.SetCell(row, TPingTrackColumn::ErrorMessage, result.ErrorText);
}
