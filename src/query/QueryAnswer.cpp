#include "query/QueryAnswer.h"

TQueryAnswer::TQueryAnswer(qsizetype limit, qsizetype maxLineLength)
    : m_limit(limit < 0 ? 0 : limit), m_maxLineLength(maxLineLength < 1 ? 1 : maxLineLength) {}

QString TQueryAnswer::Append(const QByteArray &chunk) {
    if (m_limitReached || chunk.isEmpty())
        return {};
    qsizetype take = chunk.size();
    if (take > m_limit - m_kept) {
        take = m_limit - m_kept;
        m_limitReached = true;
    }
    QString text;
    text.reserve(take);
    for (qsizetype i = 0; i < take; ++i) {
        const char c = chunk.at(i);
        if (c == '\n') {
            if (!m_afterCR)
                text += QLatin1Char('\n');
            m_afterCR = false;
            m_lineLength = 0;
        } else if (c == '\r') {
            text += QLatin1Char('\n');
            m_afterCR = true;
            m_lineLength = 0;
        } else {
            if (m_lineLength == m_maxLineLength) {
                text += QLatin1Char('\n');
                m_lineLength = 0;
            }
            text += QLatin1Char(c);
            ++m_lineLength;
            m_afterCR = false;
        }
    }
    m_kept += take;
    return text;
}
