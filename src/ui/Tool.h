#pragma once

// Every tool of the window, in the order in which the running-thread
// registry is walked (caption, close check). Which of them run on a worker,
// and everything else the window knows of a tool, the app's table of tools
// says.
enum class TTool { Whois, Finger, PortScan, Trace, Ping, PingTrack, IPScan, NetStat, DNS, Time };
inline constexpr int ToolCount = 10;
