#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Readers of the kernel's statistics texts (/proc/net/snmp, /proc/net/tcp,
// /proc/net/udp and their IPv6 siblings tcp6 and udp6), turned into what the
// MIB-II view serves.
namespace mib2 {

// One connection or listener, indexed as its MIB-II table indexes it: TCP
// local address (4 arcs, first octet first), local port, remote address,
// remote port; UDP local address and local port (the other arcs stay 0).
struct TConnRow {
    std::array<uint32_t, 10> index{};
    int32_t state = 0; // TCP: tcpConnState (1..12); UDP: unused

    auto operator<=>(const TConnRow &) const = default;
};

// The counters of /proc/net/snmp by "Section.Field" ("Tcp.MaxConn"), each the
// text the kernel printed. Lines come in pairs (a header line naming the
// fields, then the values); fields are matched by name, not position, since
// kernels add fields (InCsumErrors, OutTransmits, ...).
using TSnmpFields = std::map<std::string, std::string, std::less<>>;
TSnmpFields ParseSnmp(std::string_view text);

// A field as the three SMI kinds the view uses; nothing when the field is
// missing or not a whole decimal number.
std::optional<int32_t> FieldInteger(const TSnmpFields &fields, std::string_view key);  // INTEGER
std::optional<uint32_t> FieldCounter(const TSnmpFields &fields, std::string_view key); // count mod 2^32
std::optional<uint32_t> FieldGauge(const TSnmpFields &fields, std::string_view key);   // latched at 2^32 - 1

// The kernel's TCP state number (as /proc/net/tcp prints it) as tcpConnState;
// 0 for a state MIB-II has no name for.
int32_t MibTcpState(unsigned kernelState);

// Rows of /proc/net/tcp with their tcpConnState, in file order; lines that do
// not parse and sockets in a state without a MIB-II name are left out.
std::vector<TConnRow> ParseTcp(std::string_view text);
// Rows of /proc/net/udp for the sockets that accept datagrams from anyone
// (unconnected, state 07): the UDP listener table. Connected sockets are left out.
std::vector<TConnRow> ParseUdp(std::string_view text);

// InetAddressType (RFC 4001) of the family-neutral tables.
inline constexpr uint32_t kInetIPv4 = 1;
inline constexpr uint32_t kInetIPv6 = 2;

// One socket line of /proc/net/tcp, udp, tcp6 or udp6, as the family-neutral
// tables (RFC 4022, RFC 4113) index it. An IPv6 socket keeps its 16 octets
// even for an IPv4-mapped peer: the kernel lists it in tcp6/udp6.
struct TInetSocket {
    uint32_t family = kInetIPv4; // kInetIPv4 (4 octets in use) or kInetIPv6 (16)
    std::array<uint8_t, 16> local{};
    std::array<uint8_t, 16> remote{};
    uint32_t localPort = 0;
    uint32_t remotePort = 0;
    unsigned kernelState = 0; // as the file prints it (TCP: 0A is LISTEN; UDP: 07 unconnected)
    uint64_t inode = 0;       // 0 for a socket no file refers to (TIME_WAIT, orphans)
};

// The socket lines of one of the four files, in file order; lines that do not
// parse are left out. ipv6 says which layout the addresses have.
std::vector<TInetSocket> ParseInetSockets(std::string_view text, bool ipv6);

inline constexpr unsigned kKernelTcpListen = 0x0A;

} // namespace mib2
