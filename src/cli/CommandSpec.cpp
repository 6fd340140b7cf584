#include "cli/CommandSpec.h"

namespace cli {

const char *const ExitStatusText =
    "0 a result (a reply, an open port, a live host, an answer); 1 no result (nothing answered, a name "
    "without the record asked for, a trace that did not reach its host, no right to send echoes); 2 usage "
    "error, or a host name that cannot be resolved (as ping, fping and traceroute); 130 interrupted by "
    "Ctrl-C (what was found is printed, summary included). Errors go to standard error, in words.";

const char *const JsonText =
    "With --json every command writes one JSON object per line as results are found, then one summary "
    "object; every object has a \"type\" key, and the summary an \"exit\" key with the exit status.";

const std::vector<TCommandSpec> &Commands() {
    static const std::vector<TCommandSpec> commands{WhoisSpec(), FingerSpec(), DnsSpec(),    PingSpec(),
                                                    TraceSpec(), ScanSpec(),   IPScanSpec(), MonitorSpec(),
                                                    TimeSpec(),  NetStatSpec()};
    return commands;
}

const TCommandSpec *FindCommand(const QString &name) {
    for (const TCommandSpec &command : Commands())
        if (name == QLatin1String(command.Name))
            return &command;
    return nullptr;
}

const std::vector<TOptionSpec> &GlobalOptions() {
    static const std::vector<TOptionSpec> options{
        {"", "json", nullptr, nullptr,
         "Write one JSON object per line as results are found, then a summary object."},
        {"h", "help", nullptr, nullptr, "Show the help of the command (or of quorvix) and exit."},
        {"V", "version", nullptr, nullptr, "Show the version and exit."},
        // As ping, traceroute, nmap, dig and ss take them.
        {"4", "ipv4", nullptr, nullptr,
         "IPv4 only: a name is resolved to its IPv4 addresses and an IPv6 address is refused; netstat lists "
         "the IPv4 connections only."},
        {"6", "ipv6", nullptr, nullptr,
         "IPv6 only: a name is resolved to its IPv6 addresses and an IPv4 address is refused; netstat lists "
         "the IPv6 connections only."},
    };
    return options;
}

} // namespace cli
