// The tables of scan, time and netstat.

#include "cli/CommandSpec.h"

namespace cli {

TCommandSpec ScanSpec() {
    return {
        "scan",
        "Tell which TCP ports of a host accept connections",
        "Tries every TCP port of PORTS on HOST (a connect scan, 256 attempts at once) and tells which "
        "accept a connection, with what they send. An attempt that gets no answer within --timeout is "
        "given up, so a firewalled host ends in seconds; the ports that never answered are counted. While "
        "the scan runs, standard error shows its progress when it is a terminal.",
        {{"HOST", "Host name or address to scan."},
         {"[PORTS]", "Ports as nmap writes them: 80, 1-1024, 22,80,1000-2000 (the same as -p)."}},
        {
            {"p", "ports", "PORTS", "1-1024", "Ports to try: numbers and ranges joined by commas."},
            {"c", "connections", "N", "256",
             "Attempts outstanding at once (lowered to what the open file "
             "limit allows)."},
            {"", "timeout", "DURATION", "1s",
             "Give up an attempt without any answer after this long (0: the system's connect time-out); a "
             "bare number counts milliseconds.",
             TUnit::Milliseconds, TUnit::Milliseconds},
            {"", "no-data", nullptr, nullptr, "Do not read what open ports send."},
            {"", "no-chargen-protection", nullptr, nullptr,
             "Read the character generator (port 19) like any port instead of closing it at once."},
            {"", "compare", "FILE", nullptr,
             "Also tell what changed since an earlier --json scan of the same host (within the ports both "
             "tried)."},
        },
        "0 a port answered (open or refused); 1 nothing answered at all (filtered or down); 2 usage error "
        "or HOST not found; 130 interrupted.",
        "port {port, service, peer (the address that accepted), family (of the peer: ipv4 or ipv6)} for "
        "each open port; data {port, service, text} for each chunk an open "
        "port sent (one character per byte received, U+0000 to U+00FF: jq -j .text | iconv -f UTF-8 -t "
        "LATIN1 gives back the bytes); note {text} (chargen protection, data limits); with --compare, "
        "change {port, change: newly_open | no_longer_open}; summary {command, host, address (null when "
        "the host was not reached), family (of the address, null with it), ports (as asked), start, stop, "
        "connections, answered (ports that got "
        "an answer), tried, open (array), counts {open, refused, silent}, seconds, status, interrupted, "
        "exit, and with --compare newly_open, no_longer_open}.",
        {{"quorvix scan 198.51.100.7", "ports 1-1024"},
         {"quorvix scan -p 22,80,443,8000-8100 198.51.100.7", "a list"},
         {"quorvix scan -6 -p 22,80,443 www.qvx.test", "the name's IPv6 addresses only"},
         {"quorvix scan --json 127.0.0.1 1-65535 | jq -c 'select(.type == \"port\")'", "follow a long scan"}},
        1,
        2,
    };
}

TCommandSpec TimeSpec() {
    return {
        "time",
        "Ask time servers for the time; set the clock by their average",
        "Asks time servers for the time (Time protocol, TCP port 37), one after the other, and prints each "
        "one's difference from the local clock and their average.",
        {{"[SERVER...]", "Host names or addresses of time servers."}},
        {
            {"", "all", nullptr, nullptr, "Ask the built-in list of public time servers instead."},
            {"", "timeout", "DURATION", "4s",
             "Time to wait for each server; a bare number counts milliseconds.", TUnit::Milliseconds,
             TUnit::Milliseconds},
            {"", "set", nullptr, nullptr,
             "Set the clock by the average difference (needs CAP_SYS_TIME; never asked for)."},
        },
        "0 a server answered (and with --set the clock was set); 1 none did, or the clock could not be "
        "set; 2 usage error; 130 interrupted.",
        "server {server, address, family (of the address: ipv4, ipv6, null when not resolved), outcome: "
        "answered | timeout | no_answer | connect_failed | cant_resolve, "
        "and for an answer utc (ISO 8601) and offset_ms (server minus local clock), otherwise error} one "
        "per server in the order asked; summary {command, servers, answered, average_ms (null when none "
        "answered), timeout_ms, set, clock_set, status, interrupted, exit}.",
        {{"quorvix time 198.51.100.37", "one server"}, {"quorvix time --all --set", "set the clock"}},
        0,
        1000,
    };
}

TCommandSpec NetStatSpec() {
    return {
        "netstat",
        "List the machine's connections and its IP, ICMP, TCP and UDP counters",
        "Lists the machine's TCP connections and UDP listeners (IPv4, then IPv6), and its IP, ICMP, TCP and "
        "UDP "
        "counters, as the Net Stats tab shows them (through the statistics library QVX_NetStat). With -c, "
        "takes that many snapshots, -i apart.",
        {},
        {
            {"c", "count", "N", "1", "Snapshots to take."},
            {"i", "interval", "DURATION", "10s", "Time between two snapshots; a bare number counts seconds.",
             TUnit::Seconds, TUnit::Seconds},
            {"", "filter-ip", nullptr, nullptr,
             "Do not list connections whose local address is 0.0.0.0 or ::."},
            {"", "filter-port", nullptr, nullptr, "Do not list connections whose local port is 0."},
        },
        "0 the snapshots were taken; 1 the statistics library could not be loaded or read; 2 usage error; "
        "130 interrupted.",
        "connection {snapshot, protocol, family (ipv4 or ipv6), local_address, local_port, local_service, "
        "remote_address, "
        "remote_port, remote_service, state} per connection; counter {snapshot, group (ip, tcp, udp, "
        "icmp), name (the MIB-II name), description, value} per counter; snapshot {snapshot, time (RFC "
        "3339, UTC), connections_shown, connections_total}; summary {command, count, interval_s, "
        "filter_ip, filter_port, family (ipv4 with -4, ipv6 with -6, else null), snapshots, status, "
        "interrupted, exit}.",
        {{"quorvix netstat --filter-ip", "connections with a local address"},
         {"quorvix netstat -c 6 -i 10 --json", "a minute of counters"}},
        0,
        0,
    };
}

} // namespace cli
