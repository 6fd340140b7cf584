#include "Mib2View.h"

#include <algorithm>
#include <optional>

namespace mib2 {

using snmp::TOid;
using snmp::TValue;

namespace {

constexpr int kTcp = 0;
constexpr int kUdp = 1;
constexpr size_t kIndexLength[] = {10, 5}; // tcpConnTable, udpTable

enum class TColumnKind {
    Scalar,      // a scalar of /proc/net/snmp
    Ipv4Table,   // a column of tcpConnTable or udpTable
    InetState,   // tcpConnectionState
    InetProcess, // tcpConnectionProcess, tcpListenerProcess, udpEndpointProcess
};

} // namespace

struct TMibObject {
    uint32_t prefix[10]; // 1.3.6.1.2.1.g.n (scalar) or 1.3.6.1.2.1.g.n.1.c (column)
    size_t length;
    uint8_t type;
    TColumnKind kind;
    std::string field; // scalar: "Section.Field" of /proc/net/snmp
    int table;         // IPv4 column: kTcp or kUdp
    int indexAt;       // IPv4 column: first arc of the index it shows; -1 for the state
    TInetTable inet;   // family-neutral column: its table
};

namespace {

TMibObject Scalar(uint32_t group, uint32_t number, uint8_t type, const std::string &section,
                  const std::string &name) {
    return TMibObject{
        {1, 3, 6, 1, 2, 1, group, number}, 8, type, TColumnKind::Scalar, section + '.' + name, -1, -1, {}};
}

TMibObject Column(uint32_t group, uint32_t number, uint32_t column, uint8_t type, int table, int indexAt) {
    return TMibObject{{1, 3, 6, 1, 2, 1, group, number, 1, column},
                      10,
                      type,
                      TColumnKind::Ipv4Table,
                      {},
                      table,
                      indexAt,
                      {}};
}

TMibObject InetColumn(uint32_t group, uint32_t number, uint32_t column, TColumnKind kind, TInetTable table) {
    const uint8_t type = kind == TColumnKind::InetState ? snmp::kInteger : snmp::kGauge32; // Unsigned32
    return TMibObject{{1, 3, 6, 1, 2, 1, group, number, 1, column}, 10, type, kind, {}, -1, -1, table};
}

// The view in MIB order; types as RFC 1213, RFC 4022 and RFC 4113 give them.
// The tables' index columns are not-accessible: a table of RFC 4022 or 4113
// shows its state and process columns only.
std::vector<TMibObject> BuildObjects() {
    using namespace snmp;
    std::vector<TMibObject> v;
    // ip (4): ipForwarding .. ipFragCreates
    const char *ip[] = {"Forwarding",    "DefaultTTL",      "InReceives",   "InHdrErrors", "InAddrErrors",
                        "ForwDatagrams", "InUnknownProtos", "InDiscards",   "InDelivers",  "OutRequests",
                        "OutDiscards",   "OutNoRoutes",     "ReasmTimeout", "ReasmReqds",  "ReasmOKs",
                        "ReasmFails",    "FragOKs",         "FragFails",    "FragCreates"};
    for (uint32_t n = 1; n <= 19; ++n) {
        const bool integer = n == 1 || n == 2 || n == 13; // ipForwarding, ipDefaultTTL, ipReasmTimeout
        v.push_back(Scalar(4, n, integer ? kInteger : kCounter32, "Ip", ip[n - 1]));
    }
    // icmp (5): the 13 received, then the 13 sent counters
    const char *icmp[] = {"Msgs",          "Errors",    "DestUnreachs", "TimeExcds", "ParmProbs",
                          "SrcQuenchs",    "Redirects", "Echos",        "EchoReps",  "Timestamps",
                          "TimestampReps", "AddrMasks", "AddrMaskReps"};
    for (uint32_t n = 1; n <= 26; ++n)
        v.push_back(
            Scalar(5, n, kCounter32, "Icmp", std::string(n <= 13 ? "In" : "Out") + icmp[(n - 1) % 13]));
    // tcp (6): tcpRtoAlgorithm .. tcpRetransSegs, tcpConnTable, tcpInErrs, tcpOutRsts
    const char *tcp[] = {"RtoAlgorithm", "RtoMin",      "RtoMax",    "MaxConn", "ActiveOpens", "PassiveOpens",
                         "AttemptFails", "EstabResets", "CurrEstab", "InSegs",  "OutSegs",     "RetransSegs"};
    for (uint32_t n = 1; n <= 12; ++n) {
        const uint8_t type = n <= 4 ? kInteger : n == 9 ? kGauge32 : kCounter32;
        v.push_back(Scalar(6, n, type, "Tcp", tcp[n - 1]));
    }
    v.push_back(Column(6, 13, 1, kInteger, kTcp, -1));  // tcpConnState
    v.push_back(Column(6, 13, 2, kIpAddress, kTcp, 0)); // tcpConnLocalAddress
    v.push_back(Column(6, 13, 3, kInteger, kTcp, 4));   // tcpConnLocalPort
    v.push_back(Column(6, 13, 4, kIpAddress, kTcp, 5)); // tcpConnRemAddress
    v.push_back(Column(6, 13, 5, kInteger, kTcp, 9));   // tcpConnRemPort
    v.push_back(Scalar(6, 14, kCounter32, "Tcp", "InErrs"));
    v.push_back(Scalar(6, 15, kCounter32, "Tcp", "OutRsts"));
    // tcpHCInSegs and tcpHCOutSegs (6.17, 6.18) are Counter64, which this
    // calling convention cannot carry: not in the view.
    v.push_back(
        InetColumn(6, 19, 7, TColumnKind::InetState, TInetTable::TcpConnection)); // tcpConnectionState
    v.push_back(
        InetColumn(6, 19, 8, TColumnKind::InetProcess, TInetTable::TcpConnection)); // tcpConnectionProcess
    v.push_back(
        InetColumn(6, 20, 4, TColumnKind::InetProcess, TInetTable::TcpListener)); // tcpListenerProcess
    // udp (7): udpInDatagrams .. udpOutDatagrams, udpTable, udpEndpointTable
    const char *udp[] = {"InDatagrams", "NoPorts", "InErrors", "OutDatagrams"};
    for (uint32_t n = 1; n <= 4; ++n)
        v.push_back(Scalar(7, n, kCounter32, "Udp", udp[n - 1]));
    v.push_back(Column(7, 5, 1, kIpAddress, kUdp, 0));                                   // udpLocalAddress
    v.push_back(Column(7, 5, 2, kInteger, kUdp, 4));                                     // udpLocalPort
    v.push_back(InetColumn(7, 7, 8, TColumnKind::InetProcess, TInetTable::UdpEndpoint)); // udpEndpointProcess
    return v;
}

const std::vector<TMibObject> &Objects() {
    static const std::vector<TMibObject> objects = BuildObjects();
    return objects;
}

int Compare(const uint32_t *a, size_t an, const uint32_t *b, size_t bn) {
    const size_t n = std::min(an, bn);
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return an < bn ? -1 : an > bn ? 1 : 0;
}

bool StartsWith(const uint32_t *name, size_t length, const uint32_t *prefix, size_t prefixLength) {
    return length >= prefixLength && std::equal(prefix, prefix + prefixLength, name);
}

bool ScalarValue(const TMibObject &o, const TSnmpFields &fields, TValue &value) {
    std::optional<uint32_t> number;
    switch (o.type) {
    case snmp::kInteger:
        if (const auto v = FieldInteger(fields, o.field))
            number = static_cast<uint32_t>(*v); // two's complement
        break;
    case snmp::kGauge32:
        number = FieldGauge(fields, o.field);
        break;
    default:
        number = FieldCounter(fields, o.field);
        break;
    }
    if (!number)
        return false;
    value = TValue{};
    value.type = o.type;
    value.number = *number;
    return true;
}

void ColumnValue(const TMibObject &o, const TConnRow &row, TValue &value) {
    value = TValue{};
    value.type = o.type;
    if (o.indexAt < 0) {
        value.number = static_cast<uint32_t>(row.state);
    } else if (o.type == snmp::kIpAddress) {
        value.octetCount = 4;
        for (int i = 0; i < 4; ++i)
            value.octets[i] = static_cast<uint8_t>(row.index[o.indexAt + i]);
    } else {
        value.number = row.index[o.indexAt];
    }
}

// The row after the request in sorted rows: the first row when the request
// lies before the column, else the first whose index is past the request's
// rest; rows.end() when none is.
template <typename Row, typename IndexOf>
auto RowAfter(const std::vector<Row> &rows, const TMibObject &o, const uint32_t *req, size_t reqLength,
              IndexOf indexOf) {
    if (!StartsWith(req, reqLength, o.prefix, o.length))
        return rows.begin();
    const uint32_t *suffix = req + o.length;
    const size_t suffixLength = reqLength - o.length;
    return std::upper_bound(rows.begin(), rows.end(), 0, [&](int, const Row &r) {
        const auto [arcs, length] = indexOf(r);
        return Compare(suffix, suffixLength, arcs, length) < 0;
    });
}

TMib2Source::TFile InetFile(TInetTable table, uint32_t family) {
    using F = TMib2Source::TFile;
    const bool ipv6 = family == kInetIPv6;
    switch (table) {
    case TInetTable::TcpConnection:
        return ipv6 ? F::Tcp6 : F::Tcp;
    case TInetTable::TcpListener:
        return ipv6 ? F::Tcp6Listeners : F::TcpListeners;
    case TInetTable::UdpEndpoint:
        break;
    }
    return ipv6 ? F::Udp6 : F::Udp;
}

} // namespace

const std::string *TMib2View::SocketFile(TMib2Source::TFile file) {
    // The whole file read in this walk serves a table of its listeners too.
    using F = TMib2Source::TFile;
    const F whole = file == F::TcpListeners ? F::Tcp : file == F::Tcp6Listeners ? F::Tcp6 : file;
    if (m_files[static_cast<int>(whole)].walk == m_walk)
        file = whole;
    TFileText &f = m_files[static_cast<int>(file)];
    if (f.walk == m_walk)
        return &f.text;
    f.walk = 0;
    if (!m_source.Read(file, f.text))
        return nullptr;
    f.walk = m_walk;
    return &f.text;
}

const std::vector<TConnRow> *TMib2View::Table(int table) {
    TTable &t = m_tables[table];
    if (t.walk == m_walk)
        return &t.rows;
    t.walk = 0;
    const std::string *text = SocketFile(table == kTcp ? TMib2Source::TFile::Tcp : TMib2Source::TFile::Udp);
    if (!text)
        return nullptr;
    t.rows = table == kTcp ? ParseTcp(*text) : ParseUdp(*text);
    // One row per index: two listeners sharing an address and port
    // (SO_REUSEPORT) have one index, so they are one row.
    std::sort(t.rows.begin(), t.rows.end());
    t.rows.erase(std::unique(t.rows.begin(), t.rows.end(),
                             [](const TConnRow &a, const TConnRow &b) { return a.index == b.index; }),
                 t.rows.end());
    t.walk = m_walk;
    return &t.rows;
}

const std::vector<TInetRow> *TMib2View::InetRun(TInetTable table, uint32_t family) {
    TInetRun &run = m_inet[static_cast<int>(table)][family - 1];
    if (run.walk == m_walk)
        return &run.rows;
    run.walk = 0;
    const std::string *text = SocketFile(InetFile(table, family));
    if (!text)
        return nullptr;
    run.rows = InetRows(table, ParseInetSockets(*text, family == kInetIPv6));
    run.walk = m_walk;
    return &run.rows;
}

TMib2View::TResult TMib2View::ColumnNext(const TMibObject &o, const uint32_t *req, size_t reqLength,
                                         TOid &answer, TValue &value) {
    const std::vector<TConnRow> *rows = Table(o.table);
    if (!rows)
        return TResult::Failure;
    const size_t indexLength = kIndexLength[o.table];
    const auto row = RowAfter(*rows, o, req, reqLength,
                              [&](const TConnRow &r) { return std::pair(r.index.data(), indexLength); });
    if (row == rows->end())
        return TResult::EndOfView;
    std::copy(row->index.begin(), row->index.begin() + indexLength, answer.arcs + o.length);
    answer.length = static_cast<uint32_t>(o.length + indexLength);
    ColumnValue(o, *row, value);
    return TResult::Answer;
}

TMib2View::TResult TMib2View::InetColumnNext(const TMibObject &o, const uint32_t *req, size_t reqLength,
                                             TOid &answer, TValue &value) {
    const bool inside = StartsWith(req, reqLength, o.prefix, o.length) && reqLength > o.length;
    for (const uint32_t family : {kInetIPv4, kInetIPv6}) {
        // An index begins with its address type: a request past this
        // family's run needs nothing of its file.
        if (inside && req[o.length] > family)
            continue;
        const std::vector<TInetRow> *rows = InetRun(o.inet, family);
        if (!rows)
            return TResult::Failure;
        // Going on down the column from the last answer: the next row.
        const bool next =
            m_lastInet.object == &o && m_lastInet.family == family && m_lastInet.row < rows->size();
        const auto row = next ? rows->begin() + static_cast<std::ptrdiff_t>(m_lastInet.row + 1)
                              : RowAfter(*rows, o, req, reqLength, [](const TInetRow &r) {
                                    return std::pair(r.index.data(), size_t(r.length));
                                });
        if (row == rows->end())
            continue;
        m_answerInet = {&o, family, static_cast<size_t>(row - rows->begin())};
        std::copy(row->index.begin(), row->index.begin() + row->length, answer.arcs + o.length);
        answer.length = static_cast<uint32_t>(o.length + row->length);
        value = TValue{};
        value.type = o.type;
        value.number = o.kind == TColumnKind::InetState ? static_cast<uint32_t>(row->state)
                                                        : m_source.SocketOwner(row->inode);
        return TResult::Answer;
    }
    return TResult::EndOfView;
}

TMib2View::TResult TMib2View::GetNext(TOid &name, TValue &value) {
    const uint32_t *req = name.arcs;
    const size_t reqLength = std::min<size_t>(name.length, snmp::kMaxArcs);
    const bool continuing =
        m_lastAnswer.length > 0 && Compare(req, reqLength, m_lastAnswer.arcs, m_lastAnswer.length) == 0;
    if (!continuing) {
        ++m_walk;
        m_source.WalkBegins();
        m_lastInet = {};
    }
    m_answerInet = {};
    const std::vector<TMibObject> &objects = Objects();
    // Skip, by binary search, every object whose whole subtree lies before the request.
    auto it = std::partition_point(objects.begin(), objects.end(), [&](const TMibObject &o) {
        return Compare(o.prefix, o.length, req, reqLength) < 0 &&
               !StartsWith(req, reqLength, o.prefix, o.length);
    });
    std::optional<TSnmpFields> counters; // read once per request, only when a scalar answers
    TOid answer;
    for (; it != objects.end(); ++it) {
        const TMibObject &o = *it;
        std::copy(o.prefix, o.prefix + o.length, answer.arcs);
        if (o.kind == TColumnKind::Scalar) {
            answer.arcs[o.length] = 0; // the instance of a scalar: x.0
            answer.length = static_cast<uint32_t>(o.length + 1);
            if (Compare(answer.arcs, answer.length, req, reqLength) <= 0)
                continue;
            if (!counters) {
                if (!m_source.Read(TMib2Source::TFile::Snmp, m_buffer))
                    return TResult::Failure;
                counters = ParseSnmp(m_buffer);
            }
            TValue v;
            if (!ScalarValue(o, *counters, v))
                continue; // a field this kernel does not have: not in the view
            value = v;
        } else {
            const TResult r = o.kind == TColumnKind::Ipv4Table
                                  ? ColumnNext(o, req, reqLength, answer, value)
                                  : InetColumnNext(o, req, reqLength, answer, value);
            if (r == TResult::Failure)
                return r;
            if (r == TResult::EndOfView)
                continue; // nothing after the request in this column
        }
        name.length = answer.length;
        std::copy(answer.arcs, answer.arcs + answer.length, name.arcs);
        m_lastAnswer.length = answer.length;
        std::copy(answer.arcs, answer.arcs + answer.length, m_lastAnswer.arcs);
        m_lastInet = m_answerInet;
        return TResult::Answer;
    }
    m_lastAnswer.length = 0;
    m_lastInet = {};
    value = TValue{};
    value.type = snmp::kNull;
    return TResult::EndOfView;
}

} // namespace mib2
