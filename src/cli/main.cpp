// quorvix: the tools' engines on the command line, for scripts, cron and ssh.

#include "cli/ArgumentParser.h"
#include "cli/CliOutput.h"
#include "cli/CommandLine.h"
#include "cli/DnsCommand.h"
#include "cli/HelpText.h"
#include "cli/IPScanCommand.h"
#include "cli/Interrupt.h"
#include "cli/MonitorCommand.h"
#include "cli/NetStatCommand.h"
#include "cli/PingCommand.h"
#include "cli/QueryCommand.h"
#include "cli/ScanCommand.h"
#include "cli/TimeCommand.h"
#include "cli/TraceCommand.h"

#include <QCoreApplication>

#include <functional>
#include <map>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvix"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QVX_VERSION));
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    cli::TParsedCommand parsed;
    const QString problem = parsed.Parse(arguments);
    cli::SetCommandName(parsed.CommandName());
    if (!problem.isEmpty()) {
        cli::PrintError(problem + QStringLiteral("\nTry 'quorvix ") +
                        (parsed.Command() ? parsed.CommandName() + QLatin1Char(' ') : QString()) +
                        QStringLiteral("--help'."));
        return cli::ExitUsage;
    }
    if (parsed.Version()) {
        cli::PrintLine(QStringLiteral("quorvix ") + QCoreApplication::applicationVersion());
        return cli::ExitDone;
    }
    if (!parsed.Command()) {
        if (parsed.Help()) {
            cli::PrintBytes(cli::OverviewHelp().toUtf8());
            return cli::ExitDone;
        }
        cli::PrintError(QStringLiteral("a command is needed\n") + cli::OverviewHelp().trimmed());
        return cli::ExitUsage;
    }
    if (parsed.Help()) {
        cli::PrintBytes(cli::CommandHelp(*parsed.Command()).toUtf8());
        return cli::ExitDone;
    }
    const std::map<QString, std::function<int(const cli::TParsedCommand &)>> commands{
        {QStringLiteral("whois"), cli::RunWhois},   {QStringLiteral("finger"), cli::RunFinger},
        {QStringLiteral("dns"), cli::RunDns},       {QStringLiteral("scan"), cli::RunScan},
        {QStringLiteral("time"), cli::RunTime},     {QStringLiteral("netstat"), cli::RunNetStat},
        {QStringLiteral("ping"), cli::RunPing},     {QStringLiteral("trace"), cli::RunTrace},
        {QStringLiteral("ipscan"), cli::RunIPScan}, {QStringLiteral("monitor"), cli::RunMonitor},
    };
    cli::InstallInterrupt();
    return commands.at(parsed.CommandName())(parsed);
}
