#pragma once

#include "cli/CommandSpec.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace cli {

// The arguments of one run, read against its command's table: options may
// stand anywhere among the arguments ("--" ends them), short ones may be
// grouped (-nq3) and take their value attached or as the next argument, long
// ones as --name=value or --name value. The global options (--json, --help,
// --version, -4, -6) are taken before the command's name too.
class TParsedCommand final {
public:
    // Reads `arguments` (without the program's name); on failure returns the
    // reason in words, naming the argument.
    QString Parse(const QStringList &arguments);

    // Null when no command was named (quorvix --help).
    const TCommandSpec *Command() const { return m_command; }
    QString CommandName() const { return m_command ? QString::fromLatin1(m_command->Name) : QString(); }
    // The arguments after the command's name that are not options.
    const QStringList &Arguments() const { return m_arguments; }

    bool IsSet(const char *longName) const { return m_values.contains(QLatin1String(longName)); }
    // The last value given, else the table's default, else empty.
    QString Value(const char *longName) const;
    // The option as it was last written ("-c" or "--count"), for messages;
    // its long form when it was not given.
    QString WrittenAs(const char *longName) const;
    const TOptionSpec *Option(const char *longName) const;

    bool Json() const { return IsSet("json"); }
    bool Help() const { return IsSet("help"); }
    bool Version() const { return IsSet("version"); }
    // -4 / -6: the one family every host of the run is resolved to (or listed in).
    bool IPv4Only() const { return IsSet("ipv4"); }
    bool IPv6Only() const { return IsSet("ipv6"); }

private:
    QString TakeOption(const QStringList &arguments, qsizetype *index);
    const TOptionSpec *FindLong(const QString &name) const;
    const TOptionSpec *FindShort(QChar letter) const;

    const TCommandSpec *m_command = nullptr;
    QStringList m_arguments;
    QMap<QString, QString> m_values;
    QMap<QString, QString> m_writtenAs;
};

// A duration as typed: a number with a unit (500ms, 1.5s, 2m) or a bare
// number in `bare`; milliseconds, rounded; nothing when it is not one.
std::optional<qint64> ParseDuration(const QString &text, TUnit bare);

// The option's duration in milliseconds: its value read with the unit of the
// form it was written in. On failure `refusal` names the option and its value.
bool ReadDuration(const TParsedCommand &parsed, const char *longName, qint64 *ms, QString *refusal);

} // namespace cli
