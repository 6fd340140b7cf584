// The tables of the query commands: whois, finger, dns.

#include "cli/CommandSpec.h"

namespace cli {
namespace {

// Said of whois and finger alike.
const QString AnswerText = QStringLiteral(
    "The answer is read as UTF-8 while it is valid UTF-8; from its first byte that is not, the rest is "
    "read as Latin-1. Either way it is written as UTF-8, and control characters other than tab and line "
    "end are written as \\xNN, so a server cannot drive the terminal. Line ends (CR LF, LF, a lone CR) "
    "become LF, and the answer is capped at 1 MiB. A server silent for --timeout without closing ends the "
    "query: what it sent is the result.");

const char *const QueryJson =
    "line {text, latin1 when true} for each line of the answer (the text as received, not escaped); "
    "summary {command, query, server, address (the one that answered, else the first looked up), family "
    "(of the address: ipv4 or ipv6), port, lines, bytes, latin1, limit_reached, status, interrupted, exit}.";

} // namespace

TCommandSpec WhoisSpec() {
    return {
        "whois",
        "Ask a whois server about a name or an address",
        "Sends QUERY to a whois server (TCP 43) and prints everything it answers. Without --server the "
        "server is derived from the query as the Whois tab derives it. " +
            AnswerText,
        {{"QUERY", "The name or address to ask about."}},
        {
            {"s", "server", "HOST", nullptr, "The whois server (default: derived from the query)."},
            {"p", "port", "PORT", "43", "Port of the server."},
            {"", "timeout", "DURATION", "30s",
             "Silence after which the query ends; a bare number counts "
             "milliseconds.",
             TUnit::Milliseconds, TUnit::Milliseconds},
        },
        "0 the server answered; 1 it did not (refused, silent, not found); 2 usage error or the server "
        "not "
        "found; 130 interrupted.",
        QueryJson,
        {{"quorvix whois -s whois.qvx.test example.qvx.test", "ask a given server"}},
    };
}

TCommandSpec FingerSpec() {
    return {
        "finger",
        "Ask a finger server about a user",
        "Sends USER to the finger server (TCP 79) of HOST and prints everything it "
        "answers. " +
            AnswerText,
        {{"USER@HOST", "The user (may be empty: @HOST lists who is logged in) and the host whose finger "
                       "server is asked; with --server, USER alone."}},
        {
            {"s", "server", "HOST", nullptr, "The finger server (default: the host after @)."},
            {"p", "port", "PORT", "79", "Port of the server."},
            {"", "timeout", "DURATION", "30s",
             "Silence after which the query ends; a bare number counts "
             "milliseconds.",
             TUnit::Milliseconds, TUnit::Milliseconds},
        },
        "0 the server answered; 1 it did not (refused, silent); 2 usage error or the host not found; 130 "
        "interrupted.",
        QueryJson,
        {{"quorvix finger alice@198.51.100.7", "what the host tells of alice"},
         {"quorvix finger @198.51.100.7", "who is logged in"}},
    };
}

TCommandSpec DnsSpec() {
    return {
        "dns",
        "Ask a DNS server for A, AAAA, MX or PTR records",
        "Asks a DNS server one question and prints its answers, then the response code by its name "
        "(NOERROR, NXDOMAIN, SERVFAIL, REFUSED, ...). A name that exists without the record asked for is "
        "said so (\"no A record\"). A truncated answer (TC) is said so and asked again over TCP. For "
        "PTR, "
        "NAME may be an IPv4 or IPv6 address (reversed into in-addr.arpa or ip6.arpa) or a name already "
        "under one of them.",
        {{"NAME", "Host name (A, AAAA, MX) or address (PTR, IPv4 or IPv6) to ask about."},
         {"[@SERVER]", "The DNS server, as dig writes it (the same as --server)."}},
        {
            {"t", "type", "TYPE", "A", "Query type: A, AAAA, MX or PTR."},
            {"x", "reverse", nullptr, nullptr, "Reverse lookup of an address: the same as -t PTR."},
            {"s", "server", "HOST", nullptr, "DNS server (default: the first of /etc/resolv.conf)."},
            {"p", "port", "PORT", "53", "Port of the DNS server."},
            {"", "timeout", "DURATION", "2s",
             "Time to wait for the answer; a bare number counts milliseconds.", TUnit::Milliseconds,
             TUnit::Milliseconds},
        },
        "0 an answer of the type asked; 1 none (NXDOMAIN, no record of that type, SERVFAIL, REFUSED, no "
        "answer); 2 usage error or the server not found; 130 interrupted.",
        "answer {name, rtype (A, AAAA, MX, PTR or the number), ttl, family (of the address in value: ipv4 "
        "for A, ipv6 for AAAA; null for a name), value, preference for MX, malformed: true instead of value "
        "when the record could not be decoded}; summary {command, query, qtype, server, address (the "
        "server's, asked), family (of that address: the question travelled over ipv4 or ipv6), status "
        "(NOERROR, NXDOMAIN, ... with what went wrong), interrupted, exit, and when an answer came "
        "id, rcode (the number), authoritative, truncation (of the UDP answer), tcp (asked again over "
        "TCP), "
        "recursion_available, answers}.",
        {{"quorvix dns www.qvx.test @198.51.100.53", "the A records"},
         {"quorvix dns -t MX qvx.test", "the mail exchangers"},
         {"quorvix dns -x 203.0.113.1", "the name of an address"}},
        1,
        2,
    };
}

} // namespace cli
