#include "InetTables.h"

#include <algorithm>

namespace mib2 {

namespace {

// InetAddressType, InetAddress (length, then octets), port: one endpoint of
// an index (an InetAddress index is not IMPLIED, so its length comes first).
void AppendEndpoint(TInetRow &row, uint32_t family, const std::array<uint8_t, 16> &address, uint32_t port) {
    const uint32_t octets = family == kInetIPv6 ? 16 : 4;
    row.index[row.length++] = family;
    row.index[row.length++] = octets;
    for (uint32_t i = 0; i < octets; ++i)
        row.index[row.length++] = address[i];
    row.index[row.length++] = port;
}

bool IndexLess(const TInetRow &a, const TInetRow &b) {
    return std::lexicographical_compare(a.index.begin(), a.index.begin() + a.length, b.index.begin(),
                                        b.index.begin() + b.length);
}

bool IndexEqual(const TInetRow &a, const TInetRow &b) {
    return std::equal(a.index.begin(), a.index.begin() + a.length, b.index.begin(),
                      b.index.begin() + b.length);
}

} // namespace

std::vector<TInetRow> InetRows(TInetTable table, const std::vector<TInetSocket> &sockets) {
    std::vector<TInetRow> rows;
    rows.reserve(table == TInetTable::TcpListener ? 16 : sockets.size());
    for (const TInetSocket &s : sockets) {
        TInetRow row;
        row.inode = s.inode;
        switch (table) {
        case TInetTable::TcpConnection:
            row.state = MibTcpState(s.kernelState);
            if (s.kernelState == kKernelTcpListen || row.state == 0)
                continue;
            AppendEndpoint(row, s.family, s.local, s.localPort);
            AppendEndpoint(row, s.family, s.remote, s.remotePort);
            break;
        case TInetTable::TcpListener:
            if (s.kernelState != kKernelTcpListen)
                continue;
            AppendEndpoint(row, s.family, s.local, s.localPort);
            break;
        case TInetTable::UdpEndpoint:
            AppendEndpoint(row, s.family, s.local, s.localPort);
            AppendEndpoint(row, s.family, s.remote, s.remotePort);
            row.index[row.length++] = static_cast<uint32_t>(s.inode); // udpEndpointInstance
            break;
        }
        rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end(), IndexLess);
    rows.erase(std::unique(rows.begin(), rows.end(), IndexEqual), rows.end());
    return rows;
}

} // namespace mib2
