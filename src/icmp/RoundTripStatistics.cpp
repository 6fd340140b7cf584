#include "icmp/RoundTripStatistics.h"

#include <cmath>

void TRoundTripStatistics::Add(bool answered, qint64 roundTrip) {
    ++m_sent;
    if (!answered)
        return;
    ++m_received;
    m_min = m_received == 1 ? roundTrip : qMin(m_min, roundTrip);
    m_max = qMax(m_max, roundTrip);
    const double delta = double(roundTrip) - m_mean;
    m_mean += delta / double(m_received);
    m_squares += delta * (double(roundTrip) - m_mean);
}

double TRoundTripStatistics::LossPercent() const {
    return m_sent > 0 ? double(Lost()) * 100.0 / double(m_sent) : 0.0;
}

double TRoundTripStatistics::StandardDeviation() const {
    return m_received > 0 ? std::sqrt(m_squares / double(m_received)) : 0.0;
}
