// The IPv6 snapshot's walks. The family-neutral tables show their rows'
// endpoints in the index only, so each walk reads one column and takes the
// endpoints from the name of every answer: one request per row.

#include "netstatlib/BrantleIpConnectionList.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace {

// tcpConnectionState, tcpListenerProcess and udpEndpointProcess, each
// followed by the address type ipv6(2) that begins the IPv6 rows' indexes.
constexpr uint32_t kTcpConnectionStart[] = {1, 3, 6, 1, 2, 1, 6, 19, 1, 7, 2};
constexpr uint32_t kTcpListenerStart[] = {1, 3, 6, 1, 2, 1, 6, 20, 1, 4, 2};
constexpr uint32_t kUdpEndpointStart[] = {1, 3, 6, 1, 2, 1, 7, 7, 1, 8, 2};
constexpr uint32_t kColumnLength = 10; // the arcs before a row's index
constexpr int32_t kListen = 2;

// Reads an InetAddressType, InetAddress (length, octets) and port from an
// index at pos; false when the arcs are not such an endpoint.
bool ReadEndpoint(const snmp::TOid &name, uint32_t &pos, uint32_t &family, std::array<uint8_t, 16> &address,
                  int32_t &port) {
    if (pos + 2 > name.length)
        return false;
    family = name.arcs[pos];
    const uint32_t octets = name.arcs[pos + 1];
    if (!((family == 1 && octets == 4) || (family == 2 && octets == 16)) ||
        pos + 2 + octets + 1 > name.length)
        return false;
    pos += 2;
    address = {};
    for (uint32_t i = 0; i < octets; ++i, ++pos) {
        if (name.arcs[pos] > 255)
            return false;
        address[i] = static_cast<uint8_t>(name.arcs[pos]);
    }
    if (name.arcs[pos] > 65535)
        return false;
    port = static_cast<int32_t>(name.arcs[pos++]);
    return true;
}

// The row's local endpoint from the index, and the remote one when the
// index has it; EConnListRefreshError when the index is not that.
void ReadIndex(const snmp::TOid &name, TIp6ConnInfo &row, bool withRemote, uint32_t extraArcs) {
    uint32_t pos = kColumnLength;
    bool ok = ReadEndpoint(name, pos, row.LocalFamily, row.LocalAddr, row.LocalPort);
    if (ok && withRemote)
        ok = ReadEndpoint(name, pos, row.RemoteFamily, row.RemoteAddr, row.RemotePort);
    if (!ok || pos + extraArcs != name.length)
        throw EConnListRefreshError(netstat::kMsgBadIndex);
}

bool Unspecified(const TIp6ConnInfo &row) {
    return row.RemotePort == 0 && std::all_of(row.RemoteAddr.begin(), row.RemoteAddr.end(),
                                              [](uint8_t octet) { return octet == 0; });
}

auto EndpointKey(const TIp6ConnInfo &row) {
    return std::tie(row.LocalFamily, row.LocalAddr, row.LocalPort, row.RemoteFamily, row.RemoteAddr,
                    row.RemotePort);
}

} // namespace

template <typename F> void TBrantleIpConnectionList::Walk6(const uint32_t (&start)[11], F &&take) {
    snmp::TVarBind binding{};
    binding.name.length = 11;
    std::memcpy(binding.name.arcs, start, sizeof start);
    for (;;) {
        QueryNext(binding);
        if (binding.value.type == snmp::kNull || binding.name.length < 11 ||
            !std::equal(start, start + 11, binding.name.arcs))
            return; // the end of the view, or past this column's IPv6 rows
        take(binding);
    }
}

// tcpConnectionTable's IPv6 connections, then tcpListenerTable's IPv6
// listeners, merged in the order of their endpoints.
void TBrantleIpConnectionList::Tcp6Walk() {
    const size_t first = m_items6.size();
    Walk6(kTcpConnectionStart, [this](const snmp::TVarBind &b) {
        if (b.value.type != snmp::kInteger)
            throw EConnListRefreshError(netstat::kMsgBadIndex);
        auto row = std::make_unique<TIp6ConnInfo>("TCP");
        ReadIndex(b.name, *row, true, 0);
        row->State = static_cast<int32_t>(b.value.number);
        m_items6.push_back(std::move(row));
    });
    Walk6(kTcpListenerStart, [this](const snmp::TVarBind &b) {
        auto row = std::make_unique<TIp6ConnInfo>("TCP");
        ReadIndex(b.name, *row, false, 0);
        row->State = kListen;
        m_items6.push_back(std::move(row));
    });
    std::stable_sort(m_items6.begin() + static_cast<std::ptrdiff_t>(first), m_items6.end(),
                     [](const auto &a, const auto &b) { return EndpointKey(*a) < EndpointKey(*b); });
}

// udpEndpointTable's IPv6 sockets that take datagrams from anyone: no
// remote endpoint (a connected socket is no listener).
void TBrantleIpConnectionList::Udp6Walk() {
    Walk6(kUdpEndpointStart, [this](const snmp::TVarBind &b) {
        auto row = std::make_unique<TIp6ConnInfo>("UDP");
        ReadIndex(b.name, *row, true, 1); // then udpEndpointInstance
        if (!Unspecified(*row))
            return;
        row->RemoteFamily = 2;
        row->RemoteAddr = {};
        m_items6.push_back(std::move(row));
    });
}
