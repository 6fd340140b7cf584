#pragma once

#include "InetTables.h"
#include "Mib2Source.h"
#include "ProcNetTables.h"
#include "SnmpExtension.h"

#include <vector>

namespace mib2 {

struct TMibObject; // one scalar object or table column of the view

// The MIB-II view the agent serves, in strict MIB order: the IP, ICMP, TCP and
// UDP scalars of RFC 1213 (read from the kernel's counters at each request),
// tcpConnTable between tcpRetransSegs and tcpInErrs, and udpTable after the
// UDP scalars, IPv4 only as these tables are; then, for both families, the
// tables that replace them: tcpConnectionTable and tcpListenerTable after
// tcpOutRsts (RFC 4022), udpEndpointTable after udpTable (RFC 4113). Each of
// these has two runs, IPv4 rows then IPv6 rows, each run read from its own
// file; a request past the IPv4 run never reads the IPv4 file.
//
// The tables are served from sorted snapshots, found by binary search. A
// request that continues from the previous answer (its name is that answer's)
// goes on with the same walk: it uses the snapshots this walk made, so a walk
// sees one consistent table while connections come and go. Any other request
// begins a new walk: a table it reaches is read again, and so are the
// processes that hold sockets.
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
        uint64_t walk = 0;          // the walk that made it; 0: never made
    };
    struct TInetRun {
        std::vector<TInetRow> rows; // sorted by index, no two equal
        uint64_t walk = 0;
    };
    // The snapshot of an IPv4 table (0: tcpConnTable, 1: udpTable), or of one
    // family's run of a family-neutral table, made in this walk; nullptr
    // when its file cannot be read.
    const std::vector<TConnRow> *Table(int table);
    const std::vector<TInetRow> *InetRun(TInetTable table, uint32_t family);
    // The first row of a column after the request; Failure when a file
    // cannot be read, EndOfView when the column has nothing after it.
    TResult ColumnNext(const TMibObject &o, const uint32_t *req, size_t reqLength, snmp::TOid &answer,
                       snmp::TValue &value);
    TResult InetColumnNext(const TMibObject &o, const uint32_t *req, size_t reqLength, snmp::TOid &answer,
                           snmp::TValue &value);

    // The text of a socket file as this walk read it (once per walk, shared
    // by the tables made from it); nullptr when it cannot be read.
    const std::string *SocketFile(TMib2Source::TFile file);

    struct TFileText {
        std::string text;
        uint64_t walk = 0;
    };

    TMib2Source &m_source;
    TTable m_tables[2];
    TInetRun m_inet[3][2]; // [TInetTable][family - 1]
    TFileText m_files[7];  // by TMib2Source::TFile
    std::string m_buffer;  // /proc/net/snmp, read at every request that needs it
    snmp::TOid m_lastAnswer{};
    uint64_t m_walk = 0;
    // The row of a family-neutral column that gave the last answer, so that
    // a walk down the column takes the next row without a search.
    struct TInetPlace {
        const TMibObject *object = nullptr;
        uint32_t family = 0;
        size_t row = 0;
    };
    TInetPlace m_lastInet;
    TInetPlace m_answerInet; // the place of the answer being made
};

} // namespace mib2
