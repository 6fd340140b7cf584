#pragma once

#include "icmp/PingReport.h"
#include "platform/icmp/IcmpApi.h"

#include <QLocale>
#include <QString>

// The running statistics of a ping run and the report of one echo: its row,
// its graph bar and the labels that change with it, reported in that order.
// Counters are 64-bit, the mean is the integer mean shown with thousands
// separators, percentages have two decimals, all in the given locale.
class TPingStatistics final {
public:
    TPingStatistics(TPingReport &report, const QLocale &locale);
    Q_DISABLE_COPY_MOVE(TPingStatistics)

    // Every label back to "0", the Min tag to 1, the sum to 0.
    void Reset();
    // One echo: its ordinal (from 1), the number of replies, the reply record,
    // the target's dotted address, the TTL that was sent and the run's time-out.
    void HandleEcho(qint64 ordinal, int replies, const QvxIcmpEchoReply &reply, const QString &hostIP,
                    int sentTtl, int timeoutMs);

    qint64 Sent() const { return m_sent; }
    qint64 Received() const { return m_received; }
    qint64 Lost() const { return m_lost; }
    quint64 Sum() const { return m_sum; }
    // The percentage text of `part` out of what was sent: "66.67%".
    QString PercentText(qint64 part) const;
    QString StatusText() const;

private:
    void Text(TPingLabel label, const QString &text) { m_report.SetLabelText(label, text); }
    QString Number(quint64 value) const;

    TPingReport &m_report;
    QLocale m_locale;
    qint64 m_sent = 0;
    qint64 m_received = 0;
    qint64 m_lost = 0;
    quint32 m_min = 0;
    quint32 m_max = 0;
    bool m_minTag = true;
    quint64 m_sum = 0;
};
