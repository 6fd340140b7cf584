#pragma once

#include <QString>

#include <vector>

// What each subcommand takes and says, as data: the parser, --help, the
// manual page and the completion are all made from these tables, so they
// cannot tell different stories.
namespace cli {

// The unit of a bare number given to a duration option.
enum class TUnit { None, Milliseconds, Seconds };

struct TOptionSpec {
    // One-letter names ("c", or "cq" for two letters with one meaning); "" for none.
    const char *Shorts;
    const char *Long;
    // The value's name in the help ("N", "DURATION"); nullptr for a switch.
    const char *Value;
    // Shown as the default and used when the option is not given; nullptr for none.
    const char *Default;
    const char *Help;
    // A duration: the unit of a bare number in the long form and in the short
    // one (ping's -i and -W count seconds, our --interval and --timeout
    // milliseconds); a number with a unit (500ms, 1.5s) means the same in both.
    TUnit LongUnit = TUnit::None;
    TUnit ShortUnit = TUnit::None;
    // Earlier long names, still accepted and never shown ("delay").
    const char *Aliases = "";
};

struct TArgumentSpec {
    // As the synopsis writes it: "HOST", "[PORTS]", "RANGE...".
    const char *Name;
    const char *Help;
};

struct TExampleSpec {
    const char *Command;
    const char *Meaning;
};

struct TCommandSpec {
    const char *Name;
    // One line, for the overview.
    const char *Summary;
    // What it does, with the defaults chosen for the command line.
    QString Description;
    std::vector<TArgumentSpec> Arguments;
    std::vector<TOptionSpec> Options;
    // The exit statuses that mean something particular for this command.
    const char *Exit;
    // The JSON objects it writes, one paragraph per "type".
    const char *Json;
    std::vector<TExampleSpec> Examples;
    // The fewest and most arguments after the command's name.
    int MinArguments = 1;
    int MaxArguments = 1;
};

// Every subcommand, in the order the overview lists them.
const std::vector<TCommandSpec> &Commands();
const TCommandSpec *FindCommand(const QString &name);
// The options every command takes, before or after its name.
const std::vector<TOptionSpec> &GlobalOptions();

// The tables of each subcommand.
TCommandSpec WhoisSpec();
TCommandSpec FingerSpec();
TCommandSpec DnsSpec();
TCommandSpec PingSpec();
TCommandSpec TraceSpec();
TCommandSpec ScanSpec();
TCommandSpec IPScanSpec();
TCommandSpec MonitorSpec();
TCommandSpec TimeSpec();
TCommandSpec NetStatSpec();

// Said once for all commands, in the overview and the manual.
extern const char *const ExitStatusText;
extern const char *const JsonText;

} // namespace cli
