#include "cli/IcmpOptions.h"

namespace cli {

QCommandLineOption EchoSizeOption() {
    return QCommandLineOption({QStringLiteral("s"), QStringLiteral("size")},
                              QStringLiteral("Data bytes of each echo (default 56)."),
                              QStringLiteral("bytes"), QStringLiteral("56"));
}

QCommandLineOption EchoTimeoutOption() {
    return QCommandLineOption({QStringLiteral("t"), QStringLiteral("timeout")},
                              QStringLiteral("Milliseconds to wait for each reply (default 500)."),
                              QStringLiteral("ms"), QStringLiteral("500"));
}

std::optional<int> TIcmpNumbers::Next(const QCommandLineOption &option, const TIcmpField &field) {
    if (!m_problem.isEmpty())
        return std::nullopt;
    return CheckIcmpNumber(m_parser.value(option), field, &m_problem);
}

void TIcmpNumbers::Read(const QCommandLineOption &option, const TIcmpField &field, int *into) {
    if (const std::optional<int> value = Next(option, field))
        *into = *value;
}

void TIcmpNumbers::Read(const QCommandLineOption &option, const TIcmpField &field, qint64 *into) {
    if (const std::optional<int> value = Next(option, field))
        *into = *value;
}

QString TIcmpNumbers::Refusal() const {
    return m_problem.isEmpty() ? QString() : QStringLiteral("Error : ") + m_problem;
}

} // namespace cli
