#include "netstat/NetStatRefresh.h"

#include "core/LogCategories.h"
#include "netstat/Usenetstatdll.h"
#include "portscan/ServiceTable.h"

#include <algorithm>
#include <array>

namespace U = Usenetstatdll;

namespace {

// A short string field of a record as text (8-bit: one character per byte).
template <size_t N> QString Text(const uint8_t (&field)[N]) {
    const size_t length = std::min<size_t>(field[0], N - 1);
    return QString::fromLatin1(reinterpret_cast<const char *>(field) + 1, qsizetype(length));
}

// The objects of the four groups whose RFC 1213 type is INTEGER.
bool IsIntegerObject(const QString &name) {
    static const QStringList integers = {QStringLiteral("ipDefaultTTL"),    QStringLiteral("ipReasmTimeout"),
                                         QStringLiteral("tcpRtoAlgorithm"), QStringLiteral("tcpRtoMin"),
                                         QStringLiteral("tcpRtoMax"),       QStringLiteral("tcpMaxConn")};
    return integers.contains(name);
}

struct TCounterGroupExports {
    TCounterGroup group;
    netstat::TNBofStats count;
    netstat::TGetStatsNB get;
};

} // namespace

TNetStatRefresh::TNetStatRefresh(TNetStatReport &report, const TNetStatSettings &settings)
    : m_report(report), m_settings(settings) {}

QString TNetStatRefresh::CountLine(int shown, int total) {
    return QString::number(shown) + QStringLiteral(" Connection(s) displayed [") + QString::number(total) +
           QStringLiteral(" Actives]");
}

QString TNetStatRefresh::CounterValueText(const QString &name, uint32_t value) {
    if (IsIntegerObject(name))
        return QString::number(static_cast<int32_t>(value));
    return QString::number(value);
}

bool TNetStatRefresh::ParseDelay(const QString &text, int *seconds) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok || value < 0)
        return false;
    *seconds = value;
    return true;
}

bool TNetStatRefresh::Failed() {
    const QString message = U::NetStatErrorText();
    if (message.isEmpty())
        return false;
    qCWarning(lcNetStat) << "statistics library call failed:" << message;
    m_report.SetStatus(message);
    return true;
}

bool TNetStatRefresh::FailUnlocked() {
    U::UnLockDATA();
    return false;
}

bool TNetStatRefresh::Run(const std::function<bool()> &stop, const std::function<void(int)> &wait) {
    m_countdown = TNetStatCountdown();
    do {
        if (stop())
            break;
        if (m_countdown.ConnCountdown == 0 && !RefreshConnections())
            return false;
        if (m_countdown.StatsCountdown == 0 && !RefreshStatistics())
            return false;
        if (const int seconds = m_countdown.NextWait(); seconds > 0 && !stop())
            wait(seconds);
    } while (!stop() && !m_countdown.Finished());
    return true;
}

// The rows of one family's snapshot through the filters into the batch;
// false when a library call failed (the batch keeps what was read).
template <typename Record, typename Get>
bool TNetStatRefresh::ReadRows(int count, Get get, QList<QStringList> &batch, int &shown) {
    for (int i = 0; i < count; ++i) {
        Record record;
        get(&record, i);
        if (Failed())
            return false;
        const QString localAddress = Text(record.localAddress);
        if (m_settings.FilterIP && IsUnspecified(localAddress))
            continue;
        if (m_settings.FilterPort && record.localPort == 0)
            continue;
        const QString protocol = Text(record.protocol);
        batch.append({protocol, localAddress, QString::number(record.localPort),
                      GetServiceFromPort(record.localPort, protocol), Text(record.remoteAddress),
                      QString::number(record.remotePort), GetServiceFromPort(record.remotePort, protocol),
                      Text(record.stateName)});
        ++shown;
        if (batch.size() == kBatchRows) {
            m_report.AddConnections(batch);
            batch.clear();
        }
    }
    return true;
}

bool TNetStatRefresh::IsUnspecified(const QString &address) {
    return address == QLatin1String("0.0.0.0") || address == QLatin1String("::");
}

bool TNetStatRefresh::RefreshConnections() {
    m_report.ClearConnections();
    // The results are not needed: a refused rebuild leaves the last snapshot.
    if (m_settings.IPv4Rows) {
        U::UpdateIPConnectionList();
        if (Failed())
            return false;
    }
    if (m_settings.IPv6Rows) {
        U::UpdateIPv6ConnectionList();
        if (Failed())
            return false;
    }
    U::LockDATA();
    // IPv4 rows, then IPv6 rows, in one list.
    const int total4 = m_settings.IPv4Rows ? U::NBofConnection() : 0;
    if (Failed())
        return FailUnlocked();
    int shown = 0;
    QList<QStringList> batch;
    batch.reserve(kBatchRows);
    const auto fail = [&] { // what was read is shown
        if (!batch.isEmpty())
            m_report.AddConnections(batch);
        return FailUnlocked();
    };
    if (!ReadRows<TConnectionRecord>(total4, U::GetConnectionNB, batch, shown))
        return fail();
    const int total6 = m_settings.IPv6Rows ? U::NBofIPv6Connection() : 0;
    if (Failed() || !ReadRows<TIPv6ConnectionRecord>(total6, U::GetIPv6ConnectionNB, batch, shown))
        return fail();
    if (!batch.isEmpty())
        m_report.AddConnections(batch);
    m_report.ConnectionsDone(shown, total4 + total6);
    U::UnLockDATA();
    m_countdown.ConnCountdown = m_settings.AutoConn ? m_settings.ConnDelay : -1;
    return true;
}

bool TNetStatRefresh::RefreshStatistics() {
    U::UpdateStatsList();
    if (Failed())
        return false;
    U::LockDATA();
    const std::array<TCounterGroupExports, 3> groups = {{
        {TCounterGroup::UDP, U::NBofUDPStats, U::GetUDPStatsNB},
        {TCounterGroup::TCP, U::NBofTCPStats, U::GetTCPStatsNB},
        {TCounterGroup::IP, U::NBofIPStats, U::GetIPStatsNB},
    }};
    for (const TCounterGroupExports &g : groups) {
        const int n = g.count();
        if (Failed())
            return FailUnlocked();
        QList<QStringList> rows;
        for (int i = 0; i < n; ++i) {
            TCounterRecord record;
            g.get(&record, i);
            if (Failed())
                return FailUnlocked();
            const QString name = Text(record.name);
            rows.append({Text(record.description), CounterValueText(name, record.value), name});
        }
        m_report.ShowCounters(g.group, rows);
    }

    // ICMP: counter k (received) and k + h (sent) share one row.
    const int n = U::NBofICMPStats();
    if (Failed())
        return FailUnlocked();
    const int h = n / 2;
    QList<QStringList> rows;
    for (int k = 0; k < h; ++k) {
        TCounterRecord received;
        TCounterRecord sent;
        U::GetICMPStatsNB(&received, k);
        if (Failed())
            return FailUnlocked();
        U::GetICMPStatsNB(&sent, k + h);
        if (Failed())
            return FailUnlocked();
        const QString inName = Text(received.name);
        const QString outName = Text(sent.name);
        rows.append({Text(received.description), CounterValueText(inName, received.value),
                     CounterValueText(outName, sent.value), inName + QStringLiteral(" / ") + outName});
    }
    m_report.ShowCounters(TCounterGroup::ICMP, rows);
    U::UnLockDATA();
    m_countdown.StatsCountdown = m_settings.AutoStats ? m_settings.StatsDelay : -1;
    return true;
}
