#include "cli/ManPage.h"

#include "cli/CommandSpec.h"
#include "cli/HelpText.h"

#include <QStringList>

namespace cli {
namespace {

// Text made safe for roff: backslashes and minus signs escaped, and no
// line may start with a control character.
QString Roff(const QString &text) {
    QString out = text;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\e"));
    out.replace(QLatin1Char('-'), QStringLiteral("\\-"));
    QStringList lines = out.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.startsWith(QLatin1Char('.')) || line.startsWith(QLatin1Char('\'')))
            line.prepend(QStringLiteral("\\&"));
    return lines.join(QLatin1Char('\n'));
}

QString Bold(const QString &text) {
    return QStringLiteral("\\fB") + Roff(text) + QStringLiteral("\\fR");
}

QString Paragraphs(const QString &text) {
    QStringList out;
    for (const QString &paragraph : text.split(QLatin1Char('\n')))
        out << Roff(paragraph);
    return out.join(QStringLiteral("\n.PP\n")) + QLatin1Char('\n');
}

// "-c N, --count N" with the names bold and the values in italics.
QString OptionTag(const TOptionSpec &option) {
    QStringList parts;
    for (const QString &part : OptionNames(option).split(QStringLiteral(", "))) {
        const qsizetype space = part.indexOf(QLatin1Char(' '));
        parts << (space < 0 ? Bold(part)
                            : Bold(part.left(space)) + QLatin1Char(' ') + QStringLiteral("\\fI") +
                                  Roff(part.mid(space + 1)) + QStringLiteral("\\fR"));
    }
    return parts.join(QStringLiteral(", "));
}

QString Header(const QString &name, const QString &version) {
    return QStringLiteral(".TH ") + name + QStringLiteral(" 1 \"\" \"Quorvix ") + version +
           QStringLiteral("\" \"User Commands\"\n");
}

QString CommandSection(const TCommandSpec &command) {
    QString out = QStringLiteral(".SS \"") + Roff(Synopsis(command)) + QStringLiteral("\"\n");
    out += Paragraphs(command.Description);
    for (const TArgumentSpec &argument : command.Arguments)
        out += QStringLiteral(".TP\n\\fI") + Roff(QLatin1String(argument.Name)) + QStringLiteral("\\fR\n") +
               Roff(QLatin1String(argument.Help)) + QLatin1Char('\n');
    for (const TOptionSpec &option : command.Options)
        out += QStringLiteral(".TP\n") + OptionTag(option) + QLatin1Char('\n') + Roff(OptionHelp(option)) +
               QLatin1Char('\n');
    out += QStringLiteral(".PP\n") + Bold(QStringLiteral("Exit status: ")) +
           Roff(QLatin1String(command.Exit)) + QLatin1Char('\n');
    out += QStringLiteral(".PP\n") + Bold(QStringLiteral("JSON: ")) + Roff(QLatin1String(command.Json)) +
           QLatin1Char('\n');
    return out;
}

} // namespace

QString QuorvixManPage(const QString &version) {
    QString out = Header(QStringLiteral("QUORVIX"), version);
    out += QStringLiteral(".SH NAME\nquorvix \\- network diagnostics on the command line\n");
    out += QStringLiteral(".SH SYNOPSIS\n");
    for (const TCommandSpec &command : Commands())
        out += Bold(QStringLiteral("quorvix ") + QLatin1String(command.Name)) +
               QStringLiteral(" [\\fIoptions\\fR]") +
               [&command] {
                   QString arguments;
                   for (const TArgumentSpec &argument : command.Arguments)
                       arguments += QStringLiteral(" \\fI") + Roff(QLatin1String(argument.Name)) +
                                    QStringLiteral("\\fR");
                   return arguments;
               }() +
               QStringLiteral("\n.br\n");
    out += Bold(QStringLiteral("quorvix --help")) + QStringLiteral(" | ") +
           Bold(QStringLiteral("--version")) + QLatin1Char('\n');
    out += QStringLiteral(".SH DESCRIPTION\n");
    out += Paragraphs(QStringLiteral(
        "quorvix runs the network tools of Quorvix without a window, for scripts, cron and ssh: one "
        "command per tool, its results printed as they are found, in words for people or as JSON lines "
        "for programs. Options follow the conventions of ping, fping, traceroute, nmap and dig; they may "
        "stand before or after the arguments, and --json, --help, --version, -4 and -6 before the command "
        "too. "
        "A "
        "duration takes a unit (500ms, 1.5s, 2m); a bare number counts the unit that its option names."));
    out += QStringLiteral(".SH OPTIONS\nThese options are taken by every command.\n");
    for (const TOptionSpec &option : GlobalOptions())
        out += QStringLiteral(".TP\n") + OptionTag(option) + QLatin1Char('\n') + Roff(OptionHelp(option)) +
               QLatin1Char('\n');
    out += QStringLiteral(".SH COMMANDS\n");
    for (const TCommandSpec &command : Commands())
        out += CommandSection(command);
    out += QStringLiteral(".SH EXIT STATUS\n") + Paragraphs(QLatin1String(ExitStatusText));
    out += QStringLiteral(".SH JSON OUTPUT\n") + Paragraphs(QLatin1String(JsonText));
    out += QStringLiteral(".SH EXAMPLES\n");
    for (const TCommandSpec &command : Commands())
        for (const TExampleSpec &example : command.Examples)
            out += QStringLiteral(".TP\n") + Bold(QLatin1String(example.Command)) + QLatin1Char('\n') +
                   Roff(QLatin1String(example.Meaning)) + QLatin1Char('\n');
    out += QStringLiteral(".SH SEE ALSO\n") + Bold(QStringLiteral("QVX")) + QStringLiteral("(1), ") +
           Bold(QStringLiteral("ping")) + QStringLiteral("(8), ") + Bold(QStringLiteral("traceroute")) +
           QStringLiteral("(1), ") + Bold(QStringLiteral("nmap")) + QStringLiteral("(1), ") +
           Bold(QStringLiteral("dig")) + QStringLiteral("(1)\n");
    return out;
}

QString QvxManPage(const QString &version) {
    QString out = Header(QStringLiteral("QVX"), version);
    out += QStringLiteral(".SH NAME\nQVX \\- network diagnostic tools in one window\n");
    out += QStringLiteral(".SH SYNOPSIS\n") + Bold(QStringLiteral("QVX")) + QLatin1Char('\n');
    out += QStringLiteral(".SH DESCRIPTION\n");
    out += Paragraphs(QStringLiteral(
        "QVX is the window of Quorvix: one tab per tool, each running its network work on a thread of "
        "its own, so that several run at once while the window stays responsive. The same tools run "
        "without a window as the commands of quorvix(1):"));
    for (const TCommandSpec &command : Commands())
        out += QStringLiteral(".TP\n") + Bold(QLatin1String(command.Name)) + QLatin1Char('\n') +
               Roff(QLatin1String(command.Summary)) + QLatin1Char('\n');
    out += QStringLiteral(".SH FILES\n.TP\n\\fI~/.config/Corvalent/QVX\\fR\n") +
           Roff(QStringLiteral("Settings and input histories (under $XDG_CONFIG_HOME when it is set).")) +
           QLatin1Char('\n');
    out += QStringLiteral(".SH NOTES\n") +
           Paragraphs(QStringLiteral(
               "Ping, Trace Route, IP Monitor and IP Scan send ICMP echoes: through the unprivileged ICMP "
               "datagram socket when net.ipv4.ping_group_range admits one of the user's groups, else "
               "through a raw socket, which needs CAP_NET_RAW (setcap cap_net_raw+ep on the program).\n"
               "Setting the clock from the Time tab needs CAP_SYS_TIME, which QVX never asks for."));
    out += QStringLiteral(".SH SEE ALSO\n") + Bold(QStringLiteral("quorvix")) + QStringLiteral("(1)\n");
    return out;
}

} // namespace cli
