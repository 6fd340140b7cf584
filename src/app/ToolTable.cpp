#include "app/ToolTable.h"

#include "dns/DNSTab.h"
#include "icmp/IPScanTab.h"
#include "icmp/PingTab.h"
#include "icmp/PingTrackTab.h"
#include "icmp/TraceTab.h"
#include "netstat/NetStatTab.h"
#include "portscan/PortScanTab.h"
#include "query/FingerTab.h"
#include "query/WhoisTab.h"
#include "time/TimeTab.h"

#include <algorithm>
#include <iterator>

namespace {

template <class Tab> QWidget *Make(TToolHost *host) {
    return new Tab(host);
}

using enum TTool;

// clang-format off
const TToolRow kTools[] = {
    // tool     caption         title          sheet         Windows entry  component      running word   registry slot      pop-up            Options submenu exports                                section        tab
    {Whois,     "&Whois",       "Whois",       "TabSheet1",  "Whois2",      "Whois",       "Whois",       "WhoisThread",     "WhoisPopup",     "Whois",       {"Act_EXP_Whois", nullptr},            "Whois",       Make<TWhoisTab>},
    {Finger,    "&Finger",      "Finger",      "TabSheet2",  "Finger1",     "Finger",      "Finger",      "FingerThread",    "FingerPopup",    nullptr,       {"Act_EXP_Finger", nullptr},           "Finger",      Make<TFingerTab>},
    {DNS,       "DNS",          "DNS",         "TabSheet15", "DNS1",        "DNS",         nullptr,       nullptr,           "DNSPopup",       nullptr,       {"Act_EXP_DNS", "Act_EXP_DNS_DUMP"},   "DNS",         Make<TDNSTab>},
    {PingTrack, "IP &Monitor",  "IP Monitor",  "TabSheet14", "IPMonitor1",  "IP Monitor",  "IP Monitor",  "PingTrackThread", "PingTrackPopup", nullptr,       {"Act_EXP_IPMon", nullptr},            "IP Monitor",  Make<TPingTrackTab>},
    {Ping,      "P&ing",        "Ping",        "TabSheet8",  "Ping1",       "Ping",        "Ping",        "PingThread",      "PingPopup",      nullptr,       {"Act_EXP_Ping", nullptr},             "Ping",        Make<TPingTab>},
    {Trace,     "&Trace Route", "Trace Route", "TabSheet4",  "TraceRoute1", "Trace Route", "Trace Route", "TraceThread",     "TracePopup",     "Trace Route", {"Act_EXP_Tracert", nullptr},          "Trace Route", Make<TTraceTab>},
    {PortScan,  "&Port Scan",   "Port Scan",   "TabSheet3",  "PortScan2",   "Port Scan",   "Port Scan",   "PortScanThread",  "PortScanPopup",  "Port Scan",   {"Act_EXP_PortScan", nullptr},         "Port Scan",   Make<TPortScanTab>},
    {IPScan,    "&IP Scan",     "IP Scan",     "TabSheet11", "IPScan1",     "IP Scan",     "IP Scan",     "IPScanThread",    "IPScanPopup",    "IP Scan",     {"Act_EXP_IPScan", nullptr},           "IP Scan",     Make<TIPScanTab>},
    {NetStat,   "Net Stats",    "Net Stats",   "TabSheet6",  "NetStats1",   "Net Stat",    "Net Stat",    "NetStatThread",   "NetStatPopup",   "Net Stats",   {nullptr, nullptr},                    "Net Stat",    Make<TNetStatTab>},
    {Time,      "Time",         "Time",        "TabSheet18", "Time1",       "Time",        nullptr,       nullptr,           "TimePopup",      nullptr,       {nullptr, nullptr},                    "Time",        Make<TTimeTab>},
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
