#include "app/Actions.h"

namespace qvx {

namespace {

constexpr bool Option = true;
constexpr bool Command = false;
constexpr bool On = true;
constexpr bool Off = false;

// clang-format off
constexpr TActionDef kActions[] = {
    // name                           category       caption                                   checkable checked
    {"Act_EXIT",                      "File",        "Exit",                                   Command, Off},

    {"Act_EXP_Whois",                 "Export",      "Export Whois result...",                 Command, Off},
    {"Act_EXP_Finger",                "Export",      "Export Finger result...",                Command, Off},
    {"Act_EXP_DNS",                   "Export",      "Export DNS result...",                   Command, Off},
    {"Act_EXP_DNS_DUMP",              "Export",      "Export DNS DUMP result...",              Command, Off},
    {"Act_EXP_IPMon",                 "Export",      "Export IP Monitor result...",            Command, Off},
    {"Act_EXP_Ping",                  "Export",      "Export Ping result...",                  Command, Off},
    {"Act_EXP_Tracert",               "Export",      "Export Trace Route result...",           Command, Off},
    {"Act_EXP_PortScan",              "Export",      "Export Port Scan result...",             Command, Off},
    {"Act_EXP_IPScan",                "Export",      "Export IP Scan result...",               Command, Off},

    {"Act_WhoisBS",                   "Whois",       "Try to find the right server",           Option,  Off},
    {"Act_WhoisClear",                "Whois",       "Auto clear Whois windows",               Option,  On},

    {"Act_DNS_CACHE_Whois",           "Dns Cache",   "Use DNS Cache for Whois",                Option,  On},
    {"Act_DNS_CACHE_Finger",          "Dns Cache",   "Use DNS Cache for Finger",               Option,  On},
    {"Act_DNS_CACHE_Ping",            "Dns Cache",   "Use DNS Cache for Ping",                 Option,  On},
    {"Act_DNS_CACHE_Tracert",         "Dns Cache",   "Use DNS Cache for Trace Route",          Option,  On},
    {"Act_DNS_CACHE_Time",            "Dns Cache",   "Use DNS Cache for Time requests",        Option,  On},

    {"Act_IPTrackRepeat",             "IP Monitor",  "RePing host regulary",                   Option,  On},
    {"Act_IPTrackDelayVal",           "IP Monitor",  "60",                                     Command, Off},
    {"Act_IPTrackDelay_10",           "IP Monitor",  "10",                                     Command, Off},
    {"Act_IPTrackDelay_30",           "IP Monitor",  "30",                                     Command, Off},
    {"Act_IPTrackDelay_60",           "IP Monitor",  "60",                                     Command, Off},
    {"Act_IPTrackDelay_120",          "IP Monitor",  "120",                                    Command, Off},
    {"Act_IPTrackRepeatVal",          "IP Monitor",  "10",                                     Command, Off},
    {"Act_IPTrackRepeat_10",          "IP Monitor",  "10",                                     Command, Off},
    {"Act_IPTrackRepeat_50",          "IP Monitor",  "50",                                     Command, Off},
    {"Act_IPTrackRepeat_100",         "IP Monitor",  "100",                                    Command, Off},
    {"Act_IPTrackPersistent",         "IP Monitor",  "Persistent",                             Option,  On},
    {"Act_IPTrackDNFP",               "IP Monitor",  "Do not fragment packet",                 Option,  Off},
    {"Act_IPTrackClear",              "IP Monitor",  "Auto clear IP Monitor windows",          Option,  On},

    {"Act_PingNBPTD",                 "Ping",        "Number of ping to do",                   Command, Off},
    {"Act_PingCurr",                  "Ping",        "Current",                                Command, Off},
    {"Act_PingCurrVal",               "Ping",        "20",                                     Command, Off},
    {"Act_PingNB1",                   "Ping",        "1",                                      Command, Off},
    {"Act_PingNB5",                   "Ping",        "5",                                      Command, Off},
    {"Act_PingNB10",                  "Ping",        "10",                                     Command, Off},
    {"Act_PingNB20",                  "Ping",        "20",                                     Command, Off},
    {"Act_PingNB50",                  "Ping",        "50",                                     Command, Off},
    {"Act_PingNB100",                 "Ping",        "100",                                    Command, Off},
    {"Act_PingNB500",                 "Ping",        "500",                                    Command, Off},
    {"Act_PingDNFP",                  "Ping",        "Do not fragment packet",                 Option,  Off},
    {"Act_PingClear",                 "Ping",        "Auto clear Ping windows",                Option,  On},

    {"Act_TracertClear",              "Trace Route", "Auto clear Trace Route windows",         Option,  On},

    {"Act_PortScanFullDATADisplay",   "Port Scan",   "Show \"Full DATA display\" windows",     Option,  Off},
    {"Act_PortScanVRPD",              "Port Scan",   "View received port data",                Option,  On},
    {"Act_PortScanCP",                "Port Scan",   "Chargen port data flood protection",     Option,  On},
    {"Act_PortScanClear",             "Port Scan",   "Auto clear Port Scan windows",           Option,  On},

    {"Act_IPScanSM",                  "IP Scan",     "Scan method",                            Command, Off},
    {"Act_IPScanSM_Ping",             "IP Scan",     "Ping",                                   Option,  On},
    {"Act_IPScanClear",               "IP Scan",     "Auto clear IP Scan windows",             Option,  On},

    {"Act_NetStatFilterIP",           "Net Stats",   "Don't display IP = 0.0.0.0",             Option,  Off},
    {"Act_NetStatFilterPort",         "Net Stats",   "Filtrer Port = 0",                       Option,  Off},

    {"Act_TimeAddAllToCombo",         "Time",        "Load list of server at startup",         Option,  On},
    {"Act_TimeAddAllAUTO",            "Time",        "Add all server to list if empty",        Option,  Off},

    {"Act_NotifyUseNetSend",          "Notify",      "Use Net Send notification",              Option,  Off},
    {"Act_NotifyUseSMTP",             "Notify",      "Use SMTP notification",                  Option,  Off},
    {"Act_NotifyIPMonitor",           "Notify",      "Notify IP Monitor deficiency",           Option,  Off},
    {"Act_NotifyUseDesktop",          "Notify",      "Use desktop notification",               Option,  Off},
    {"Act_NotifyUseCommand",          "Notify",      "Run a command on notification",          Option,  Off},

    {"Act_Show_Options",              "Show",        "Options...",                             Command, Off},
    {"Act_Show_SysTray",              "Show",        "Display in system tray",                 Option,  Off},
    {"Act_Show_MultiLines",           "Show",        "Multi lines Tabs",                       Option,  Off},
    {"Act_Show_VersionH",             "Information", "Version History...",                     Command, Off},
    {"Act_Show_Email2support",        "Information", "Send a Email to support...",             Command, Off},
    {"Act_Show_Web_Corvalent",        "Information", "Corvalent Home Page",                    Command, Off},
    {"Act_Show_Web_QVX",              "Information", "Quorvix Home Page",                      Command, Off},
    {"Act_Show_Web_Version",          "Information", "Check for new version of Quorvix",       Command, Off},
    {"Act_Show_About",                "Information", "About...",                               Command, Off},
};
// clang-format on

} // namespace

std::span<const TActionDef> ActionTable() {
    return kActions;
}

} // namespace qvx
