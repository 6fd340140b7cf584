#include "Mib2View.h"

#include <algorithm>
#include <optional>

namespace mib2 {

namespace {

using snmp::TOid;
using snmp::TValue;

constexpr int kTcp = 0;
constexpr int kUdp = 1;
constexpr size_t kIndexLength[] = {10, 5}; // tcpConnTable, udpTable

// One scalar object or one table column of the view.
struct TMibObject {
    uint32_t prefix[10]; // 1.3.6.1.2.1.g.n (scalar) or 1.3.6.1.2.1.g.n.1.c (column)
    size_t length;
    uint8_t type;
    std::string field; // scalar: "Section.Field" of /proc/net/snmp
    int table;         // column: kTcp or kUdp
    int indexAt;       // column: first arc of the index it shows; -1 for the state
};

TMibObject Scalar(uint32_t group, uint32_t number, uint8_t type, const std::string &section,
                  const std::string &name) {
    return TMibObject{{1, 3, 6, 1, 2, 1, group, number}, 8, type, section + '.' + name, -1, -1};
}

TMibObject Column(uint32_t group, uint32_t number, uint32_t column, uint8_t type, int table, int indexAt) {
    return TMibObject{{1, 3, 6, 1, 2, 1, group, number, 1, column}, 10, type, {}, table, indexAt};
}

// The view in MIB order; types as RFC 1213 gives them.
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
    // udp (7): udpInDatagrams .. udpOutDatagrams, udpTable
    const char *udp[] = {"InDatagrams", "NoPorts", "InErrors", "OutDatagrams"};
    for (uint32_t n = 1; n <= 4; ++n)
        v.push_back(Scalar(7, n, kCounter32, "Udp", udp[n - 1]));
    v.push_back(Column(7, 5, 1, kIpAddress, kUdp, 0)); // udpLocalAddress
    v.push_back(Column(7, 5, 2, kInteger, kUdp, 4));   // udpLocalPort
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

} // namespace

bool TMib2View::Rebuild(int table) {
    TTable &t = m_tables[table];
    t.valid = false;
    if (!m_source.Read(table == kTcp ? TMib2Source::TFile::Tcp : TMib2Source::TFile::Udp, m_buffer))
        return false;
    t.rows = table == kTcp ? ParseTcp(m_buffer) : ParseUdp(m_buffer);
    // One row per index: two listeners sharing an address and port
    // (SO_REUSEPORT) have one index, so they are one row.
    std::sort(t.rows.begin(), t.rows.end());
    t.rows.erase(std::unique(t.rows.begin(), t.rows.end(),
                             [](const TConnRow &a, const TConnRow &b) { return a.index == b.index; }),
                 t.rows.end());
    t.valid = true;
    return true;
}

TMib2View::TResult TMib2View::GetNext(TOid &name, TValue &value) {
    const uint32_t *req = name.arcs;
    const size_t reqLength = std::min<size_t>(name.length, snmp::kMaxArcs);
    const bool continuing =
        m_lastAnswer.length > 0 && Compare(req, reqLength, m_lastAnswer.arcs, m_lastAnswer.length) == 0;
    const std::vector<TMibObject> &objects = Objects();
    // Skip, by binary search, every object whose whole subtree lies before the request.
    auto it = std::partition_point(objects.begin(), objects.end(), [&](const TMibObject &o) {
        return Compare(o.prefix, o.length, req, reqLength) < 0 &&
               !StartsWith(req, reqLength, o.prefix, o.length);
    });
    std::optional<TSnmpFields> counters; // read once per request, only when a scalar answers
    bool rebuilt[2] = {false, false};
    TOid answer;
    for (; it != objects.end(); ++it) {
        const TMibObject &o = *it;
        std::copy(o.prefix, o.prefix + o.length, answer.arcs);
        if (o.table < 0) {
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
            m_lastTable = kNoTable;
        } else {
            const int t = o.table;
            if (!(continuing && m_lastTable == t && m_tables[t].valid) && !rebuilt[t]) {
                if (!Rebuild(t))
                    return TResult::Failure;
                rebuilt[t] = true;
            }
            const std::vector<TConnRow> &rows = m_tables[t].rows;
            const size_t indexLength = kIndexLength[t];
            auto row = rows.begin();
            if (StartsWith(req, reqLength, o.prefix, o.length)) {
                const uint32_t *suffix = req + o.length;
                const size_t suffixLength = reqLength - o.length;
                row = std::upper_bound(rows.begin(), rows.end(), 0, [&](int, const TConnRow &r) {
                    return Compare(suffix, suffixLength, r.index.data(), indexLength) < 0;
                });
            }
            if (row == rows.end())
                continue;
            std::copy(row->index.begin(), row->index.begin() + indexLength, answer.arcs + o.length);
            answer.length = static_cast<uint32_t>(o.length + indexLength);
            ColumnValue(o, *row, value);
            m_lastTable = t;
        }
        name.length = answer.length;
        std::copy(answer.arcs, answer.arcs + answer.length, name.arcs);
        m_lastAnswer.length = answer.length;
        std::copy(answer.arcs, answer.arcs + answer.length, m_lastAnswer.arcs);
        return TResult::Answer;
    }
    m_lastAnswer.length = 0;
    m_lastTable = kNoTable;
    value = TValue{};
    value.type = snmp::kNull;
    return TResult::EndOfView;
}

} // namespace mib2
