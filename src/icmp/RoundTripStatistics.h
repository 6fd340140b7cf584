#pragma once

#include <QtGlobal>

// The account of a series of echoes: how many went, how many got an answer,
// and the minimum, mean, maximum and standard deviation of the answers' round
// trip times. The deviation is that of the times themselves (divided by their
// count, not by one less): one answer deviates by 0.
class TRoundTripStatistics final {
public:
    // `roundTrip` in the caller's unit (the command line's: microseconds).
    void Add(bool answered, qint64 roundTrip);

    qint64 Sent() const { return m_sent; }
    qint64 Received() const { return m_received; }
    qint64 Lost() const { return m_sent - m_received; }
    // 0 before anything was sent.
    double LossPercent() const;
    // The times: 0 while nothing was received.
    qint64 Min() const { return m_min; }
    qint64 Max() const { return m_max; }
    double Mean() const { return m_mean; }
    double StandardDeviation() const;

private:
    qint64 m_sent = 0;
    qint64 m_received = 0;
    qint64 m_min = 0;
    qint64 m_max = 0;
    // Running mean and sum of squared deviations (Welford), which stay exact
    // enough over any number of echoes.
    double m_mean = 0;
    double m_squares = 0;
};
