#include "cli/ArgumentParser.h"

#include <QRegularExpression>

#include <cmath>

namespace cli {
namespace {

const TOptionSpec *FindIn(const std::vector<TOptionSpec> &options, const QString &name) {
    for (const TOptionSpec &option : options) {
        if (name == QLatin1String(option.Long))
            return &option;
        for (const QString &alias :
             QString::fromLatin1(option.Aliases).split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (name == alias)
                return &option;
    }
    return nullptr;
}

const TOptionSpec *FindIn(const std::vector<TOptionSpec> &options, QChar letter) {
    for (const TOptionSpec &option : options)
        if (QString::fromLatin1(option.Shorts).contains(letter))
            return &option;
    return nullptr;
}

} // namespace

const TOptionSpec *TParsedCommand::FindLong(const QString &name) const {
    if (const TOptionSpec *option = FindIn(GlobalOptions(), name))
        return option;
    return m_command ? FindIn(m_command->Options, name) : nullptr;
}

const TOptionSpec *TParsedCommand::FindShort(QChar letter) const {
    if (const TOptionSpec *option = FindIn(GlobalOptions(), letter))
        return option;
    return m_command ? FindIn(m_command->Options, letter) : nullptr;
}

const TOptionSpec *TParsedCommand::Option(const char *longName) const {
    return FindLong(QLatin1String(longName));
}

QString TParsedCommand::Value(const char *longName) const {
    const auto found = m_values.constFind(QLatin1String(longName));
    if (found != m_values.constEnd())
        return *found;
    const TOptionSpec *option = Option(longName);
    return option && option->Default ? QString::fromLatin1(option->Default) : QString();
}

QString TParsedCommand::WrittenAs(const char *longName) const {
    return m_writtenAs.value(QLatin1String(longName), QStringLiteral("--") + QLatin1String(longName));
}

QString TParsedCommand::Parse(const QStringList &arguments) {
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            if (const QString problem = TakeOption(arguments, &i); !problem.isEmpty())
                return problem;
        } else if (!m_command) {
            m_command = FindCommand(argument);
            if (!m_command)
                return QStringLiteral("unknown command '") + argument + QLatin1Char('\'');
        } else {
            m_arguments << argument;
        }
    }
    if (!m_command || Help() || Version())
        return QString();
    // One family or the other, as ping and dig refuse both.
    if (IPv4Only() && IPv6Only())
        return QStringLiteral("give ") + WrittenAs("ipv4") + QStringLiteral(" or ") + WrittenAs("ipv6") +
               QStringLiteral(", not both");
    if (m_arguments.size() < m_command->MinArguments)
        return QStringLiteral("missing ") +
               QString::fromLatin1(m_command->Arguments.at(size_t(m_arguments.size())).Name) +
               QStringLiteral(" argument");
    if (m_arguments.size() > m_command->MaxArguments)
        return QStringLiteral("unexpected argument '") + m_arguments.at(m_command->MaxArguments) +
               QLatin1Char('\'');
    return QString();
}

// One option at arguments[*index]; moves *index past a value taken from the
// next argument.
QString TParsedCommand::TakeOption(const QStringList &arguments, qsizetype *index) {
    const QString argument = arguments.at(*index);
    const auto take = [&](const TOptionSpec &option, const QString &written,
                          std::optional<QString> attached) -> QString {
        const QString name = QLatin1String(option.Long);
        if (!m_command && !FindIn(GlobalOptions(), name))
            return written + QStringLiteral(" must follow the command's name (as in 'quorvix ping ") +
                   written + QStringLiteral(" ...')");
        m_writtenAs[name] = written;
        if (!option.Value) {
            if (attached)
                return QStringLiteral("option ") + written + QStringLiteral(" takes no value");
            m_values[name] = QString();
            return QString();
        }
        if (!attached) {
            if (*index + 1 >= arguments.size())
                return QStringLiteral("option ") + written + QStringLiteral(" needs a value (") +
                       QLatin1String(option.Value) + QLatin1Char(')');
            attached = arguments.at(++*index);
        }
        m_values[name] = *attached;
        return QString();
    };

    if (argument.startsWith(QLatin1String("--"))) {
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        const QString name = argument.mid(2, equals < 0 ? -1 : equals - 2);
        const TOptionSpec *option = FindLong(name);
        if (!option) {
            // Before the command's name its options are not known yet.
            if (!m_command)
                for (const TCommandSpec &command : Commands())
                    if (FindIn(command.Options, name))
                        return QStringLiteral("--") + name +
                               QStringLiteral(" must follow the command's name (as in 'quorvix ") +
                               QLatin1String(command.Name) + QStringLiteral(" --") + name +
                               QStringLiteral(" ...')");
            return QStringLiteral("unknown option '--") + name + QLatin1Char('\'');
        }
        return take(*option, QStringLiteral("--") + name,
                    equals < 0 ? std::nullopt : std::optional<QString>(argument.mid(equals + 1)));
    }
    // Grouped short options: every letter a switch, but the one that takes a
    // value takes the rest of the argument (or the next one).
    for (qsizetype at = 1; at < argument.size(); ++at) {
        const QChar letter = argument.at(at);
        const TOptionSpec *option = FindShort(letter);
        const QString written = QStringLiteral("-") + letter;
        if (!option) {
            if (!m_command)
                for (const TCommandSpec &command : Commands())
                    if (FindIn(command.Options, letter))
                        return written + QStringLiteral(" must follow the command's name");
            return QStringLiteral("unknown option '") + written + QLatin1Char('\'');
        }
        if (option->Value) {
            const QString rest = argument.mid(at + 1);
            return take(*option, written, rest.isEmpty() ? std::nullopt : std::optional<QString>(rest));
        }
        if (const QString problem = take(*option, written, std::nullopt); !problem.isEmpty())
            return problem;
    }
    return QString();
}

std::optional<qint64> ParseDuration(const QString &text, TUnit bare) {
    static const QRegularExpression shape(QStringLiteral("^([0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(ms|s|m|h)?$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = shape.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double number = match.captured(1).toDouble(&ok);
    const QString unit = match.captured(2).toLower();
    double factor = 1;
    if (unit == QLatin1String("s") || (unit.isEmpty() && bare == TUnit::Seconds))
        factor = 1000;
    else if (unit == QLatin1String("m"))
        factor = 60000;
    else if (unit == QLatin1String("h"))
        factor = 3600000;
    const double ms = std::round(number * factor);
    // Beyond a year is no duration anyone means.
    if (!ok || ms > 366.0 * 24 * 3600000)
        return std::nullopt;
    return qint64(ms);
}

bool ReadDuration(const TParsedCommand &parsed, const char *longName, qint64 *ms, QString *refusal) {
    const TOptionSpec *option = parsed.Option(longName);
    const QString written = parsed.WrittenAs(longName);
    // "-W" is two characters; "--timeout" more.
    TUnit bare = option ? option->LongUnit : TUnit::None;
    if (option && written.size() == 2 && option->ShortUnit != TUnit::None)
        bare = option->ShortUnit;
    const QString value = parsed.Value(longName);
    if (const std::optional<qint64> duration = ParseDuration(value, bare)) {
        *ms = *duration;
        return true;
    }
    *refusal = written + QLatin1Char(' ') + value + QStringLiteral(": not a duration (a number of ") +
               (bare == TUnit::Seconds ? QStringLiteral("seconds") : QStringLiteral("milliseconds")) +
               QStringLiteral(", or with a unit: 500ms, 1.5s, 2m)");
    return false;
}

} // namespace cli
