#include "app/ToolTable.h"

#include "tabs/dns/DNSTab.h"
#include "tabs/icmp/IPScanTab.h"
#include "tabs/icmp/PingTab.h"
#include "tabs/icmp/PingTrackTab.h"
#include "tabs/icmp/TraceTab.h"
#include "tabs/netstat/NetStatTab.h"
#include "tabs/portscan/PortScanTab.h"
#include "tabs/query/FingerTab.h"
#include "tabs/query/WhoisTab.h"
#include "tabs/time/TimeTab.h"

#include <algorithm>
#include <iterator>

namespace {

template <class Tab> QWidget *Make(TToolHost *host) {
    return new Tab(host);
}

using enum TTool;

// clang-format off
// Export actions: the result view each writes and the file name it proposes.
constexpr TExportRow kWhoisExport    {"Act_EXP_Whois",    "Memo1",       "QVX Whois Result.txt"};
constexpr TExportRow kFingerExport   {"Act_EXP_Finger",   "Memo2",       "QVX Finger Result.txt"};
constexpr TExportRow kDNSExport      {"Act_EXP_DNS",      "lvDNS",       "QVX DNS Result.txt"};
constexpr TExportRow kDNSDumpExport  {"Act_EXP_DNS_DUMP", "DumpDNS",     "QVX DNS DUMP Result.txt"};
constexpr TExportRow kIPMonExport    {"Act_EXP_IPMon",    "lvPingTrack", "QVX IP Monitor Result.txt"};
constexpr TExportRow kPingExport     {"Act_EXP_Ping",     "lvPing",      "QVX Ping Result.txt"};
constexpr TExportRow kTraceExport    {"Act_EXP_Tracert",  "lvTrace",     "QVX Trace Route Result.txt"};
constexpr TExportRow kPortScanExport {"Act_EXP_PortScan", "lvPortScan",  "QVX Port Scan Result.txt"};
constexpr TExportRow kIPScanExport   {"Act_EXP_IPScan",   "IPresult",    "QVX IP Scan Result.txt"};

const TToolRow kTools[] = {
    // tool     caption         title          sheet         Windows entry  component      threaded running word   registry slot      Options submenu exports                         section        tab
    {Whois,     "&Whois",       "Whois",       "TabSheet1",  "Whois2",      "Whois",       true,    "Whois",       "WhoisThread",     "Whois",       {kWhoisExport, {}},            "Whois",       Make<TWhoisTab>},
    {Finger,    "&Finger",      "Finger",      "TabSheet2",  "Finger1",     "Finger",      true,    "Finger",      "FingerThread",    nullptr,       {kFingerExport, {}},           "Finger",      Make<TFingerTab>},
    {DNS,       "DNS",          "DNS",         "TabSheet15", "DNS1",        "DNS",         false,   nullptr,       nullptr,           nullptr,       {kDNSExport, kDNSDumpExport},  "DNS",         Make<TDNSTab>},
    {PingTrack, "IP &Monitor",  "IP Monitor",  "TabSheet14", "IPMonitor1",  "IP Monitor",  true,    "IP Monitor",  "PingTrackThread", nullptr,       {kIPMonExport, {}},            "IP Monitor",  Make<TPingTrackTab>},
    {Ping,      "P&ing",        "Ping",        "TabSheet8",  "Ping1",       "Ping",        true,    "Ping",        "PingThread",      nullptr,       {kPingExport, {}},             "Ping",        Make<TPingTab>},
    {Trace,     "&Trace Route", "Trace Route", "TabSheet4",  "TraceRoute1", "Trace Route", true,    "Trace Route", "TraceThread",     "Trace Route", {kTraceExport, {}},            "Trace Route", Make<TTraceTab>},
    {PortScan,  "&Port Scan",   "Port Scan",   "TabSheet3",  "PortScan2",   "Port Scan",   true,    "Port Scan",   "PortScanThread",  "Port Scan",   {kPortScanExport, {}},         "Port Scan",   Make<TPortScanTab>},
    {IPScan,    "&IP Scan",     "IP Scan",     "TabSheet11", "IPScan1",     "IP Scan",     true,    "IP Scan",     "IPScanThread",    "IP Scan",     {kIPScanExport, {}},           "IP Scan",     Make<TIPScanTab>},
    {NetStat,   "Net Stats",    "Net Stats",   "TabSheet6",  "NetStats1",   "Net Stat",    true,    "Net Stat",    "NetStatThread",   "Net Stats",   {},                            "Net Stat",    Make<TNetStatTab>},
    {Time,      "Time",         "Time",        "TabSheet18", "Time1",       "Time",        false,   nullptr,       nullptr,           nullptr,       {},                            "Time",        Make<TTimeTab>},
};
// clang-format on
static_assert(std::size(kTools) == ToolCount);

} // namespace

std::span<const TToolRow> ToolTable() {
    return kTools;
}

int TabIndex(TTool tool) {
    const auto *row = std::find_if(std::begin(kTools), std::end(kTools),
                                   [tool](const TToolRow &r) { return r.tool == tool; });
    return int(row - std::begin(kTools));
}

const TToolRow &ToolRow(TTool tool) {
    return kTools[TabIndex(tool)];
}

bool IsThreaded(TTool tool) {
    return ToolRow(tool).threaded;
}
