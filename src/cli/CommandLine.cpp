#include "cli/CommandLine.h"

#include "cli/CliOutput.h"

namespace cli {

int UsageError(const QString &message) {
    PrintError(message);
    return ExitUsage;
}

QString ReadPortAndTimeout(const QString &portText, const QString &timeoutText, int *port, int *timeoutMs) {
    bool ok = false;
    *port = portText.trimmed().toInt(&ok);
    if (!ok || *port < 1 || *port > 65535)
        return QStringLiteral("Error : port must be a whole number from 1 to 65535");
    *timeoutMs = timeoutText.trimmed().toInt(&ok);
    if (!ok || *timeoutMs < 1)
        return QStringLiteral("Error : time-out must be a whole number of milliseconds, at least 1");
    return QString();
}

int ParseCommand(QCommandLineParser &parser, const QStringList &arguments, int minPositional,
                 int maxPositional) {
    const QCommandLineOption help = parser.addHelpOption();
    if (!parser.parse(arguments))
        return UsageError(QStringLiteral("Error : ") + parser.errorText() +
                          QStringLiteral("\nTry 'quorvix ") + arguments.value(1) +
                          QStringLiteral(" --help'."));
    if (parser.isSet(help)) {
        // The usage line names the program as it was started; it is quorvix.
        QString text = parser.helpText();
        const QString started = QStringLiteral("Usage: ") + arguments.value(0) + QLatin1Char(' ');
        if (text.startsWith(started))
            text.replace(0, started.size(), QStringLiteral("Usage: quorvix "));
        PrintBytes(text.toUtf8());
        return ExitDone;
    }
    // The first positional argument is the subcommand itself.
    const QStringList given = parser.positionalArguments().mid(1);
    const QString retry =
        QStringLiteral("\nTry 'quorvix ") + arguments.value(1) + QStringLiteral(" --help'.");
    const qsizetype count = given.size();
    if (count < minPositional)
        return UsageError(QStringLiteral("Error : missing argument") + retry);
    if (count > maxPositional)
        return UsageError(QStringLiteral("Error : unexpected argument '") + given.at(maxPositional) +
                          QStringLiteral("'") + retry);
    return -1;
}

} // namespace cli
