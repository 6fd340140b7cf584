#include "icmp/ICMPException.h"

TICMPException::TICMPException(const QString &message, const QString &reason, const QString &remedy)
    : std::runtime_error(message.toStdString()), m_message(message), m_reason(reason), m_remedy(remedy) {}

QString TICMPException::StatusText() const {
    QString text = m_message;
    if (!m_reason.isEmpty())
        text += QStringLiteral(": ") + m_reason + QLatin1Char('.');
    if (!m_remedy.isEmpty())
        text += QLatin1Char(' ') + m_remedy + QLatin1Char('.');
    return text;
}
