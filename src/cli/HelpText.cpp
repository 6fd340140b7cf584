#include "cli/HelpText.h"

namespace cli {
namespace {

constexpr int Width = 79;

QString UnitWord(TUnit unit) {
    return unit == TUnit::Seconds ? QStringLiteral("SECONDS") : QStringLiteral("MS");
}

// Two columns: the names, then the help wrapped beside them.
void AddRow(QString &out, const QString &names, const QString &help, int column) {
    const QStringList lines = Wrap(help, Width - column);
    QString first = QStringLiteral("  ") + names;
    if (first.size() + 2 > column) {
        out += first + QLatin1Char('\n');
        first = QString();
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        out += (i == 0 ? first : QString()).leftJustified(column) + lines.at(i) + QLatin1Char('\n');
    }
}

void AddParagraphs(QString &out, const QString &text) {
    for (const QString &paragraph : text.split(QLatin1Char('\n')))
        out += Wrap(paragraph, Width).join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace

QStringList Wrap(const QString &text, int width) {
    QStringList lines;
    QString line;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            lines << line;
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!line.isEmpty() || lines.isEmpty())
        lines << line;
    return lines;
}

QString Synopsis(const TCommandSpec &command) {
    QString text = QStringLiteral("quorvix ") + QLatin1String(command.Name) + QStringLiteral(" [options]");
    for (const TArgumentSpec &argument : command.Arguments)
        text += QLatin1Char(' ') + QLatin1String(argument.Name);
    return text;
}

QString OptionNames(const TOptionSpec &option) {
    QStringList names;
    const bool differentUnits = option.ShortUnit != option.LongUnit && option.ShortUnit != TUnit::None;
    for (const char *letter = option.Shorts; *letter; ++letter)
        names << QStringLiteral("-") + QLatin1Char(*letter) +
                     (option.Value ? QLatin1Char(' ') + (differentUnits ? UnitWord(option.ShortUnit)
                                                                        : QLatin1String(option.Value))
                                   : QString());
    names << QStringLiteral("--") + QLatin1String(option.Long) +
                 (option.Value ? QLatin1Char(' ') + (differentUnits ? UnitWord(option.LongUnit)
                                                                    : QLatin1String(option.Value))
                               : QString());
    return names.join(QStringLiteral(", "));
}

QString OptionHelp(const TOptionSpec &option) {
    QString help = QLatin1String(option.Help);
    if (option.Default)
        help += QStringLiteral(" Default: ") + QLatin1String(option.Default) + QLatin1Char('.');
    return help;
}

QString OverviewHelp() {
    QString out = QStringLiteral("Usage: quorvix [--json] [-4|-6] COMMAND [options] [arguments]\n\n"
                                 "Network diagnostics on the command line.\n\nCommands:\n");
    for (const TCommandSpec &command : Commands())
        AddRow(out, QLatin1String(command.Name), QLatin1String(command.Summary), 11);
    out += QStringLiteral("\nOptions (before or after the command):\n");
    for (const TOptionSpec &option : GlobalOptions())
        AddRow(out, OptionNames(option), OptionHelp(option), 18);
    out += QLatin1Char('\n');
    AddParagraphs(out, QStringLiteral("Exit status: ") + QLatin1String(ExitStatusText));
    out += QStringLiteral("\n'quorvix COMMAND --help' tells more of a command; 'man quorvix' tells all.\n");
    return out;
}

QString CommandHelp(const TCommandSpec &command) {
    QString out = QStringLiteral("Usage: ") + Synopsis(command) + QStringLiteral("\n\n");
    AddParagraphs(out, command.Description);
    if (!command.Arguments.empty()) {
        out += QStringLiteral("\nArguments:\n");
        for (const TArgumentSpec &argument : command.Arguments)
            AddRow(out, QLatin1String(argument.Name), QLatin1String(argument.Help), 14);
    }
    out += QStringLiteral("\nOptions:\n");
    for (const TOptionSpec &option : command.Options)
        AddRow(out, OptionNames(option), OptionHelp(option), 30);
    for (const TOptionSpec &option : GlobalOptions())
        AddRow(out, OptionNames(option), OptionHelp(option), 30);
    out += QLatin1Char('\n');
    AddParagraphs(out, QStringLiteral("Exit status: ") + QLatin1String(command.Exit));
    if (!command.Examples.empty()) {
        out += QStringLiteral("\nExamples:\n");
        for (const TExampleSpec &example : command.Examples)
            out += QStringLiteral("  ") + QLatin1String(example.Command) + QLatin1Char('\n');
    }
    return out;
}

} // namespace cli
