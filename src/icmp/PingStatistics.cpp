#include "icmp/PingStatistics.h"

TPingStatistics::TPingStatistics(TPingReport &report, const QLocale &locale)
    : m_report(report), m_locale(locale) {
    // The mean always groups its thousands, even in a locale that leaves them out by default.
    m_locale.setNumberOptions(m_locale.numberOptions() & ~QLocale::OmitGroupSeparator);
}

QString TPingStatistics::Number(quint64 value) const {
    return m_locale.toString(value);
}

void TPingStatistics::Reset() {
    m_sent = m_received = m_lost = 0;
    m_min = m_max = 0;
    m_sum = 0;
    m_minTag = true;
    const QString zero = QStringLiteral("0");
    Text(TPingLabel::Min, zero);
    Text(TPingLabel::Max, zero);
    Text(TPingLabel::Med, zero);
    Text(TPingLabel::Send, zero);
    m_report.SetLabelTag(TPingLabel::Min, 1);
    Text(TPingLabel::Received, zero);
    m_report.SetLabelHint(TPingLabel::Received, zero);
    Text(TPingLabel::Lost, zero);
    m_report.SetLabelHint(TPingLabel::Lost, zero);
}

QString TPingStatistics::PercentText(qint64 part) const {
    const double percent = m_sent > 0 ? double(part) * 100.0 / double(m_sent) : 0.0;
    return m_locale.toString(percent, 'f', 2) + QLatin1Char('%');
}

QString TPingStatistics::StatusText() const {
    return QStringLiteral("Pinging... Received packet ") + QString::number(m_sent) + QStringLiteral(", ") +
           PercentText(m_received) + QStringLiteral(" packet received, ") + PercentText(m_lost) +
           QStringLiteral(" packet lost");
}

void TPingStatistics::HandleEcho(qint64 ordinal, int replies, const QvxIcmpEchoReply &reply,
                                 const QString &hostIP, int sentTtl, int timeoutMs) {
    ++m_sent;
    Text(TPingLabel::Send, QString::number(m_sent));
    m_report.AddRow(QString::number(ordinal));
    m_report.AddSubItem(hostIP);
    m_report.AddSubItem(QString::number(reply.DataSize) + QStringLiteral(" Bytes"));
    if (replies > 0) {
        const quint32 time = reply.RoundTripTime;
        // A reply later than the time-out still counts, with a red bar.
        const bool late = timeoutMs >= 0 && time > quint32(timeoutMs);
        m_report.AddGraphPoint(late ? PingGraphRed : PingGraphLime, int(qMin<quint32>(time, INT_MAX)));
        m_report.SetRowImage(PingImageReply);
        m_report.AddSubItem(QString::number(time) + QStringLiteral(" ms"));
        ++m_received;
        m_report.SetLabelHint(TPingLabel::Received, QString::number(m_received));
        if (m_minTag) {
            m_min = time;
            Text(TPingLabel::Min, QString::number(m_min));
            m_minTag = false;
            m_report.SetLabelTag(TPingLabel::Min, 0);
        }
        m_sum += time;
        if (m_min > time) {
            m_min = time;
            Text(TPingLabel::Min, QString::number(m_min));
        }
        if (m_max < time) {
            m_max = time;
            Text(TPingLabel::Max, QString::number(m_max));
        }
        Text(TPingLabel::Med, Number(m_sum / quint64(m_received)));
    } else {
        m_report.SetRowImage(PingImageLost);
        m_report.AddSubItem(QStringLiteral("Timeout"));
        ++m_lost;
        m_report.SetLabelHint(TPingLabel::Lost, QString::number(m_lost));
    }
    m_report.UpdateGraph();
    m_report.AddSubItem(QString::number(sentTtl));
    const QString receivedPercent = PercentText(m_received);
    const QString lostPercent = PercentText(m_lost);
    Text(TPingLabel::Received,
         QString::number(m_received) + QStringLiteral(" [") + receivedPercent + QLatin1Char(']'));
    Text(TPingLabel::Lost, QString::number(m_lost) + QStringLiteral(" [") + lostPercent + QLatin1Char(']'));
    m_report.SetStatus(StatusText());
}
