#include "netstatlib/CounterList.h"

namespace {

// clang-format off
constexpr uint32_t kIpGroup = 4;
const TCounterList::TCounterDef kIpCounters[] = {
    {2, "ipDefaultTTL", "Default TTL"},
    {3, "ipInReceives", "Packets Received"},
    {4, "ipInHdrErrors", "Received Header Errors"},
    {5, "ipInAddrErrors", "Received Address Errors"},
    {6, "ipForwDatagrams", "Datagrams Forwarded"},
    {7, "ipInUnknownProtos", "Unknown Protocols Received"},
    {8, "ipInDiscards", "Received Packets Discarded"},
    {9, "ipInDelivers", "Received Packets Delivered"},
    {10, "ipOutRequests", "Output Requests"},
    {11, "ipOutDiscards", "Discarded Output Packets"},
    {12, "ipOutNoRoutes", "Output Packet No Route"},
    {13, "ipReasmTimeout", "Reassembly Timeout"},
    {14, "ipReasmReqds", "Reassembly Required"},
    {15, "ipReasmOKs", "Reassembly Successful"},
    {16, "ipReasmFails", "Reassembly Failures"},
    {17, "ipFragOKs", "Datagrams Successfully Fragmented"},
    {18, "ipFragFails", "Datagrams Failing Fragmentation"},
    {19, "ipFragCreates", "Fragments Created"},
};

// The 13 received counters, then the 13 sent ones; the k-th of each shares a
// description (index k and k + 13 form one row of the program's ICMP list).
constexpr uint32_t kIcmpGroup = 5;
const TCounterList::TCounterDef kIcmpCounters[] = {
    {1, "icmpInMsgs", "Messages"},
    {2, "icmpInErrors", "Errors"},
    {3, "icmpInDestUnreachs", "Destination Unreachable"},
    {4, "icmpInTimeExcds", "Time Exceeded"},
    {5, "icmpInParmProbs", "Parameter Problems"},
    {6, "icmpInSrcQuenchs", "Source Quenches"},
    {7, "icmpInRedirects", "Redirects"},
    {8, "icmpInEchos", "Echos"},
    {9, "icmpInEchoReps", "Echo Replies"},
    {10, "icmpInTimestamps", "Timestamps"},
    {11, "icmpInTimestampReps", "Timestamp Replies"},
    {12, "icmpInAddrMasks", "Address Masks"},
    {13, "icmpInAddrMaskReps", "Address Mask Replies"},
    {14, "icmpOutMsgs", "Messages"},
    {15, "icmpOutErrors", "Errors"},
    {16, "icmpOutDestUnreachs", "Destination Unreachable"},
    {17, "icmpOutTimeExcds", "Time Exceeded"},
    {18, "icmpOutParmProbs", "Parameter Problems"},
    {19, "icmpOutSrcQuenchs", "Source Quenches"},
    {20, "icmpOutRedirects", "Redirects"},
    {21, "icmpOutEchos", "Echos"},
    {22, "icmpOutEchoReps", "Echo Replies"},
    {23, "icmpOutTimestamps", "Timestamps"},
    {24, "icmpOutTimestampReps", "Timestamp Replies"},
    {25, "icmpOutAddrMasks", "Address Masks"},
    {26, "icmpOutAddrMaskReps", "Address Mask Replies"},
};

// Object 13 of the group is the connection table, not a counter. tcpInErrs
// (14) is asked past that table: lowered the usual way, 1.3.6.1.2.1.6.14.1.1
// would become 6.13.1.1, the table's first column, and an agent in strict MIB
// order answers that with the first connection's state. 6.14.2.0 lowers to
// 6.13.2.0, which lies after every table entry and whose successor is
// tcpInErrs.0.
constexpr uint32_t kTcpGroup = 6;
const TCounterList::TCounterDef kTcpCounters[] = {
    {1, "tcpRtoAlgorithm", "R to Algorithm"},
    {2, "tcpRtoMin", "R to Min"},
    {3, "tcpRtoMax", "R to Max"},
    {4, "tcpMaxConn", "Max Connections"},
    {5, "tcpActiveOpens", "Active Opens"},
    {6, "tcpPassiveOpens", "Passive Opens"},
    {7, "tcpAttemptsFails", "Failed Connection Attempts"},
    {8, "tcpEstabResets", "Reset Connections"},
    {9, "tcpCurrEstab", "Current Connections"},
    {10, "tcpInSegs", "Segments Received"},
    {11, "tcpOutSegs", "Segments Sent"},
    {12, "tcpRetransSegs", "Segments Retransmitted"},
    {14, "tcpInErrs", "Receive Errors", {2, 0}},
    {15, "tcpOutRsts", "Output Rsts"},
};

constexpr uint32_t kUdpGroup = 7;
const TCounterList::TCounterDef kUdpCounters[] = {
    {1, "udpInDatagrams", "Datagrams Received"},
    {2, "udpNoPorts", "No Ports"},
    {3, "udpInErrors", "Receive Errors"},
    {4, "udpOutDatagrams", "Datagrams Sent"},
};
// clang-format on

} // namespace

TCounterList::~TCounterList() {
    while (!m_counters.empty()) // the last counter first
        m_counters.pop_back();
}

void TCounterList::Add(std::unique_ptr<TNetstatCounterObject> counter) {
    std::string name = counter->Name();
    m_counters.emplace_back(std::move(name), std::move(counter));
}

const TNetstatCounterObject &TCounterList::Counter(int32_t index) const {
    if (index < 0 || index >= Count())
        throw EListError(index);
    return *m_counters[static_cast<size_t>(index)].second;
}

void TCounterList::AddGroup(uint32_t group, std::span<const TCounterDef> defs) {
    m_counters.reserve(m_counters.size() + defs.size());
    for (const TCounterDef &def : defs) {
        const uint32_t arcs[10] = {1, 3, 6, 1, 2, 1, group, def.number, def.tail[0], def.tail[1]};
        Add(std::make_unique<TNetstatCounterObject>(def.name, arcs, def.description));
    }
}

TIpStats::TIpStats() {
    AddGroup(kIpGroup, kIpCounters);
}
TIcmpStats::TIcmpStats() {
    AddGroup(kIcmpGroup, kIcmpCounters);
}
TTCPStats::TTCPStats() {
    AddGroup(kTcpGroup, kTcpCounters);
}
TUdpStats::TUdpStats() {
    AddGroup(kUdpGroup, kUdpCounters);
}
