#pragma once

#include <QString>

#include <stdexcept>

// Raised when the echo engine cannot be built: its library cannot be loaded or
// bound, or no echo socket can be opened. Message() is the engine's fixed text;
// Reason() and Remedy() say why and what to grant, when that is known.
class TICMPException : public std::runtime_error {
public:
    explicit TICMPException(const QString &message, const QString &reason = {}, const QString &remedy = {});

    QString Message() const { return m_message; }
    QString Reason() const { return m_reason; }
    QString Remedy() const { return m_remedy; }
    // For a status panel: the message, then the reason and the remedy.
    QString StatusText() const;

private:
    QString m_message;
    QString m_reason;
    QString m_remedy;
};
