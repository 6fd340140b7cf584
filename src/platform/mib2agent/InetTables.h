#pragma once

#include "ProcNetTables.h"

#include <array>
#include <cstdint>
#include <vector>

// The rows of the family-neutral socket tables: tcpConnectionTable and
// tcpListenerTable (RFC 4022), udpEndpointTable (RFC 4113). Their indexes
// begin with the address type, so the rows of one family, read from one file
// (tcp or tcp6, udp or udp6), are one run of each table in MIB order.
namespace mib2 {

enum class TInetTable { TcpConnection, TcpListener, UdpEndpoint };

// The longest index: udpEndpointTable's two IPv6 endpoints (type, length,
// 16 octets, port, twice) and its instance.
inline constexpr size_t kMaxInetIndex = 2 * (2 + 16 + 1) + 1;

struct TInetRow {
    std::array<uint32_t, kMaxInetIndex> index{};
    uint32_t length = 0; // arcs of index in use
    int32_t state = 0;   // tcpConnectionTable: tcpConnectionState; otherwise unused
    uint64_t inode = 0;  // the socket, for the process that holds it
};

// The rows of table from the sockets of one file, sorted in MIB order, one
// per index:
// - tcpConnectionTable: every TCP socket not listening (a listener is in
//   tcpListenerTable), with a state MIB-II names;
// - tcpListenerTable: the listening TCP sockets, indexed by local endpoint
//   (two listeners sharing it with SO_REUSEPORT are one row, either's socket);
// - udpEndpointTable: every UDP socket, connected or not, its instance being
//   the socket's inode number (which tells apart sockets sharing both
//   endpoints).
std::vector<TInetRow> InetRows(TInetTable table, const std::vector<TInetSocket> &sockets);

} // namespace mib2
