#pragma once

#include "Mib2Source.h"
#include "ProcNetTables.h"
#include "SnmpExtension.h"

#include <vector>

namespace mib2 {

// The MIB-II view the agent serves, in strict MIB order: the IP, ICMP, TCP and
// UDP scalars of RFC 1213 (read from the kernel's counters at each request),
// tcpConnTable between tcpRetransSegs and tcpInErrs, and udpTable after the
// UDP scalars. IPv4 only, as these tables are.
//
// The tables are served from sorted snapshots, found by binary search. A
// request that continues from the previous answer inside a table uses that
// table's snapshot, so a walk sees one consistent table while connections come
// and go; any other request that reaches a table rebuilds its snapshot first.
class TMib2View final {
public:
    enum class TResult { Answer, EndOfView, Failure };

    explicit TMib2View(TMib2Source &source) : m_source(source) {}
    TMib2View(const TMib2View &) = delete;
    TMib2View &operator=(const TMib2View &) = delete;

    // GETNEXT: replaces name and value with those of the first variable after
    // name. EndOfView leaves name alone and sets a kNull value; Failure (a
    // statistics file could not be read) leaves both alone.
    TResult GetNext(snmp::TOid &name, snmp::TValue &value);

private:
    struct TTable {
        std::vector<TConnRow> rows; // sorted by index, no two equal
        bool valid = false;
    };
    enum TTableId { kNoTable = -1, kTcpTable = 0, kUdpTable = 1 };

    bool Rebuild(int table);

    TMib2Source &m_source;
    TTable m_tables[2];
    std::string m_buffer; // reused for every file read
    snmp::TOid m_lastAnswer{};
    int m_lastTable = kNoTable; // the table of the last answer, if any
};

} // namespace mib2
