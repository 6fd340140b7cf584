// The tables of the ICMP commands: ping, trace, ipscan, monitor.

#include "cli/CommandSpec.h"

namespace cli {

TCommandSpec PingSpec() {
    return {
        "ping",
        "Send ICMP echo requests to a host; counts and round trip times",
        "Sends ICMP echo requests to HOST, one a second as ping does, and prints each one's reply as it "
        "comes; then how many were sent, received and lost, and the round trip times (minimum, mean, "
        "maximum, standard deviation) in milliseconds with microseconds. Without -c it runs until Ctrl-C. "
        "Only the target's own reply counts as received: a router's report (TTL expired, unreachable) is "
        "a loss, shown with the router's address.",
        {{"HOST", "Host name, IPv4 or IPv6 address to ping (a name with addresses of both families: its "
                  "IPv4 one)."}},
        {
            {"c", "count", "N", nullptr, "Stop after N echoes (default: until Ctrl-C)."},
            {"i", "interval", "DURATION", "1s",
             "Time from one echo to the next; -i counts seconds, --interval milliseconds, a unit says "
             "either (0.2, 200ms). 0 sends the next as soon as the last one ended.",
             TUnit::Milliseconds, TUnit::Seconds},
            {"s", "size", "BYTES", "56", "Bytes of data in each echo, 0-65507 (to an IPv6 address 0-65527)."},
            {"W", "timeout", "DURATION", "1s",
             "Time to wait for each reply; -W counts seconds, --timeout milliseconds.", TUnit::Milliseconds,
             TUnit::Seconds},
            {"t", "ttl", "TTL", "64", "Time to live (IPv6: hop limit), 1-255."},
            {"", "dont-fragment", nullptr, nullptr, "Set the don't-fragment flag."},
        },
        "0 at least one reply came; 1 none came (all lost, or no right to send echoes: the message says "
        "which to grant); 2 usage error or HOST not found; 130 interrupted (the summary is printed).",
        "echo {seq (from 1), address (the target), family (of the target: ipv4 or ipv6), from (who "
        "answered or reported, null when nothing came "
        "back), replied, bytes (echoed data), time_ms (a number with microseconds, null without a reply), "
        "ttl (sent), icmp_type and icmp_code (of what came back, null when nothing did), status (\"No "
        "error\", \"Request timed out\", \"Destination host unreachable\", ...)} per echo as it ends. "
        "summary {command, host, address, family, count (null: until Ctrl-C), size, timeout_ms, ttl, "
        "interval_ms, "
        "dont_fragment, sent, received, loss_percent, min_ms, mean_ms, max_ms, stddev_ms (null when no "
        "reply came), status (why nothing could be sent), interrupted, exit}.",
        {{"quorvix ping -c 3 198.51.100.7", "three echoes, one a second"},
         {"quorvix ping -c 100 -i 0.2 -W 0.5 198.51.100.7", "a hundred echoes, five a second"},
         {"quorvix ping -c 1 --json 198.51.100.7 | jq .time_ms", "one round trip time in ms"}},
    };
}

TCommandSpec TraceSpec() {
    return {
        "trace",
        "List the routers on the way to a host, with loss and times per hop",
        "Lists the routers between this machine and HOST: ICMP echo requests with a time to live of 1, 2, "
        "3 ... until HOST itself answers, a router reports it unreachable (marked as traceroute marks it: "
        "!H host, !N network, !P protocol, !X prohibited, !F fragmentation needed) or the maximum number "
        "of hops was probed. Each hop shows the address that answered, its name (a reverse lookup) and, "
        "over the probes it was sent, the loss and the round trip times (minimum, mean, maximum, standard "
        "deviation).",
        {{"HOST", "Host name, IPv4 or IPv6 address to trace (a name with addresses of both families: its "
                  "IPv4 one)."}},
        {
            {"qc", "count", "N", "3", "Probes sent to each hop, 1-1000.", TUnit::None, TUnit::None,
             "queries"},
            {"m", "max-hops", "N", "30", "Hops to probe at most, 1-255."},
            {"s", "size", "BYTES", "56",
             "Bytes of data in each probe, 0-65507 (to an IPv6 address 0-65527)."},
            {"w", "timeout", "DURATION", "1s",
             "Time to wait for each probe; -w counts seconds, --timeout milliseconds.", TUnit::Milliseconds,
             TUnit::Seconds},
            {"n", "no-dns", nullptr, nullptr, "Do not look the hops' addresses up in reverse."},
        },
        "0 HOST was reached; 1 it was not (unreachable, silent, or no right to send echoes); 2 usage error "
        "or HOST not found; 130 interrupted (the hops found are printed; the hop being probed is left out).",
        "hop {hop, address (null when no probe got an answer), family (of the address, null with it), "
        "name (the reverse name, null when there is "
        "none or with -n), message (the status text), mark (!H, !N, !P, !X, !F or null), reached, sent, "
        "received, loss_percent, min_ms, mean_ms, max_ms, stddev_ms, probes: [{address, time_ms, "
        "icmp_type, icmp_code, message}]} per hop, in order, once its name is in. summary {command, host, "
        "address, family, hops, reached, unreachable (the mark that ended the trace, or null), count, "
        "max_hops, "
        "size, timeout_ms, names, status, interrupted, exit}. A router's report counts as an answer of "
        "its hop.",
        {{"quorvix trace 203.0.113.1", "three probes a hop, names looked up"},
         {"quorvix trace -n -q 10 203.0.113.1", "ten probes a hop, no names: a hop that drops shows it"}},
    };
}

TCommandSpec IPScanSpec() {
    return {
        "ipscan",
        "Tell which addresses answer an ICMP echo, with their names",
        "Sends an ICMP echo to every address of the targets, 64 at a time, prints each host that answers "
        "as it answers (as fping -a does), then the names of the live hosts (reverse lookups) as they come "
        "in. A CIDR block sweeps every host address of it (its network and broadcast addresses left out, "
        "except for /31 and /32). IPv6 is not swept by blocks: an IPv6 range or prefix may hold at most "
        "65,536 addresses. Sweeps of more than --max-addresses addresses are refused.",
        {{"TARGET...",
          "Addresses to sweep: an address, a name, a CIDR block (198.51.100.0/24, 198.51.100.64/26), a "
          "range (198.51.100.1-198.51.100.20, or 198.51.100.1-20); IPv6 addresses, ranges "
          "(2001:db8::1-2001:db8::ff) and prefixes of /112 or longer (2001:db8::/120)."}},
        {
            {"f", "file", "FILE", nullptr,
             "Also sweep the targets of FILE, one a line (# starts a comment; - is "
             "standard input)."},
            {"s", "size", "BYTES", "56", "Bytes of data in each echo, 0-65507 (to an IPv6 address 0-65527)."},
            {"W", "timeout", "DURATION", "500ms",
             "Time to wait for each reply; -W counts seconds, --timeout milliseconds.", TUnit::Milliseconds,
             TUnit::Seconds},
            {"", "threads", "N", "63", "Echoes out at once, less one: N + 1 at once, 0-1024."},
            {"", "lookups", "N", "7", "Reverse lookups at once, less one: N + 1 at once, 0-255."},
            {"n", "no-dns", nullptr, nullptr, "Do not look up the names of the hosts that answered."},
            {"", "max-addresses", "N", "65536", "The most addresses one run sweeps."},
            {"", "compare", "FILE", nullptr,
             "Also tell which hosts came up and which went away since an earlier --json ipscan (within the "
             "addresses both swept)."},
            {"", "link", "IFACE", nullptr,
             "Find the hosts on the link of IFACE instead, without targets: an echo to ff02::1 (every IPv6 "
             "node of the link), then one from each global address of ours on it; each host once, with its "
             "link-local address, the global addresses it answers from and its name."},
        },
        "0 a host answered; 1 none did (or no right to send echoes); 2 usage error, a name not found or too "
        "many addresses; 130 interrupted.",
        "host {address, family (ipv4 or ipv6), time_ms} for each address that answered, as it answers; "
        "then, unless -n, name "
        "{address, name: \"\" when the reverse lookup found none} as each lookup ends; with --compare, "
        "change {address, change: came_up | went_away}; summary {command, ranges (array of {first, last}), "
        "addresses (in the targets), probed, live, hosts (array of {address, family, time_ms, name: null "
        "when not "
        "looked up}, in address order), size, timeout_ms, threads, dns, lookups, seconds, status (why no "
        "echo could be sent, else empty), interrupted, exit, and with --compare came_up, went_away}. With "
        "--link: host {address (link-local, with its zone; null when it answered from none), addresses "
        "(the global ones it answered from), time_ms, name, hardware, self (this machine)} for each host "
        "once, then summary {command, link, live, hosts, size, timeout_ms, dns, seconds, status, "
        "interrupted, exit}.",
        {{"quorvix ipscan 198.51.100.0/24", "a class C, with names"},
         {"quorvix ipscan -n 198.51.100.1-20 203.0.113.7", "a range and an address, no names"},
         {"quorvix ipscan 2001:db8::1-2001:db8::ff", "an IPv6 range"},
         {"quorvix ipscan --link eth0", "the hosts on the link of eth0"},
         {"quorvix ipscan --json 198.51.100.0/24 > before.json; quorvix ipscan --compare before.json "
          "198.51.100.0/24",
          "what changed since"}},
        0,
        100000,
    };
}

TCommandSpec MonitorSpec() {
    return {
        "monitor",
        "Ping hosts round after round; tell when one goes down or comes back",
        "Pings every host once per round, one after the other, as the IP Monitor tab does, and prints each "
        "round's changes, stamped with the time (RFC 3339): hosts that came up, went down or could not be "
        "found. Runs until Ctrl-C (which also ends a pause at once), or for --rounds rounds.",
        {{"[HOST...]", "Host names or addresses to watch."}},
        {
            {"f", "file", "FILE", nullptr, "Also watch the hosts of FILE, one a line (# starts a comment)."},
            {"s", "size", "BYTES", "56", "Bytes of data in each echo, 0-65507 (to an IPv6 address 0-65527)."},
            {"W", "timeout", "DURATION", "500ms",
             "Time to wait for each reply; -W counts seconds, --timeout milliseconds.", TUnit::Milliseconds,
             TUnit::Seconds},
            {"t", "ttl", "TTL", "64", "Time to live (IPv6: hop limit), 1-255."},
            {"", "dont-fragment", nullptr, nullptr, "Set the don't-fragment flag."},
            {"c", "rounds", "N", nullptr, "Rounds to run (default: until Ctrl-C)."},
            {"i", "interval", "DURATION", "60s", "Time between two rounds; a bare number counts seconds.",
             TUnit::Seconds, TUnit::Seconds, "delay"},
            {"", "alert-after", "N", "0",
             "Print an alert each time a host has not answered N more times in a row (0: never)."},
            {"", "exec", "COMMAND", nullptr,
             "Also run COMMAND at each alert, with the alert's text as one more argument. COMMAND is split "
             "into words at blanks, double quotes grouping them, and no shell runs it. It runs beside the "
             "monitor with empty input and its output discarded, and is killed, with whatever it started, "
             "after 30 s or at Ctrl-C; a command that fails is named on standard error. The summary waits "
             "for "
             "the commands still running. Needs --alert-after."},
        },
        "0 every host answered its last echo; 1 one did not (or no right to send echoes); 2 usage error; "
        "130 interrupted.",
        "Every object has time (RFC 3339, UTC). At the end of each round, change {round, host, address, "
        "family, "
        "state: up | down | not_found, previous (null in the first round), timeouts (in a row), time_ms "
        "when up, message otherwise} for each host whose state changed; alert {round, host, address, family, "
        "timeouts, text: the IP Monitor's notification text} each time a host's timeouts in a row reach a "
        "multiple of --alert-after; round {round, up, down, not_found}; summary {command, rounds, hosts "
        "(array of {host, address, family, state, timeouts}), up, down, not_found, status, interrupted, "
        "exit}. family is the address's: ipv4, ipv6, or null while none is known.",
        {{"quorvix monitor -i 30s 198.51.100.7 203.0.113.1", "two hosts, a round every 30 seconds"},
         {"quorvix monitor -c 1 -f hosts.txt", "one round over a list"},
         {"quorvix monitor --alert-after 3 --exec 'logger -t quorvix' 198.51.100.7",
          "the alert in the system log after 3 timeouts in a row, and after every 3 more"}},
        0,
        100000,
    };
}

} // namespace cli
