// quorvix: the tools' engines on the command line, for scripts, cron and ssh.

#include "cli/CliOutput.h"
#include "cli/DnsCommand.h"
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

namespace {

const char *const Overview =
    "Usage: quorvix <command> [options] [arguments]\n"
    "\n"
    "Commands:\n"
    "  whois    Ask a whois server about a name\n"
    "  finger   Ask a finger server about a user\n"
    "  dns      Ask a DNS server for A, MX or PTR records\n"
    "  ping     Send ICMP echo requests to a host; counts and round trip times\n"
    "  trace    List the routers on the way to a host, with loss and times per hop\n"
    "  scan     Tell which TCP ports of a host accept connections\n"
    "  ipscan   Tell which addresses of ranges answer an ICMP echo, with their names\n"
    "  monitor  Ping hosts round after round; tell when one goes down or comes back\n"
    "  time     Ask time servers for the time; set the clock by their average\n"
    "  netstat  List the machine's connections and its IP, ICMP, TCP and UDP counters\n"
    "\n"
    "Options:\n"
    "  -h, --help     Show this help, or a command's with 'quorvix <command> --help'\n"
    "  -v, --version  Show the version\n"
    "\n"
    "Every command takes --json: one JSON object per line as results are found,\n"
    "then a summary, each with a \"type\" key.\n"
    "Exit status: 0 done with a result, 1 no result, 2 usage error, 130 interrupted.\n";

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvix"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QVX_VERSION));
    const QStringList arguments = QCoreApplication::arguments();
    const QString command = arguments.value(1);
    if (command.isEmpty()) {
        cli::PrintError(QString::fromLatin1(Overview).trimmed());
        return cli::ExitUsage;
    }
    if (command == QLatin1String("-h") || command == QLatin1String("--help") ||
        command == QLatin1String("help")) {
        cli::PrintBytes(Overview);
        return cli::ExitDone;
    }
    if (command == QLatin1String("-v") || command == QLatin1String("--version")) {
        cli::PrintLine(QStringLiteral("quorvix ") + QCoreApplication::applicationVersion());
        return cli::ExitDone;
    }
    const std::map<QString, std::function<int(const QStringList &)>> commands{
        {QStringLiteral("whois"), cli::RunWhois},   {QStringLiteral("finger"), cli::RunFinger},
        {QStringLiteral("dns"), cli::RunDns},       {QStringLiteral("scan"), cli::RunScan},
        {QStringLiteral("time"), cli::RunTime},     {QStringLiteral("netstat"), cli::RunNetStat},
        {QStringLiteral("ping"), cli::RunPing},     {QStringLiteral("trace"), cli::RunTrace},
        {QStringLiteral("ipscan"), cli::RunIPScan}, {QStringLiteral("monitor"), cli::RunMonitor},
    };
    const auto found = commands.find(command);
    if (found == commands.end()) {
        cli::PrintError(QStringLiteral("Error : unknown command '") + command +
                        QStringLiteral("'\nTry 'quorvix --help'."));
        return cli::ExitUsage;
    }
    cli::InstallInterrupt();
    return found->second(arguments);
}
