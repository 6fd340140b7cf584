#pragma once

#include "netstatlib/AgentLink.h"
#include "netstatlib/IpConnInfo.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

enum TIpProtocol { udp_ip, tcp_ip };

// A set of TIpProtocol.
class TIpProtocols {
public:
    TIpProtocols() = default;
    TIpProtocols(std::initializer_list<TIpProtocol> protocols);
    bool Contains(TIpProtocol protocol) const { return m_bits & (1u << protocol); }

private:
    unsigned m_bits = (1u << udp_ip) | (1u << tcp_ip);
};

// The connection snapshot: TCP connections and UDP listeners as the MIB-II
// agent's tables list them, rebuilt by Refresh (IPv4, from tcpConnTable and
// udpTable) and by Refresh6 (IPv6, a snapshot of its own, from the
// family-neutral tcpConnectionTable, tcpListenerTable and udpEndpointTable).
// Refreshes from several threads are serialised by a mutex its holder may
// take again; Busy refuses a refresh entered again from the thread running one.
class TBrantleIpConnectionList : public TComponent {
public:
    using TStatusChange = std::function<void(TBrantleIpConnectionList *sender)>;

    // Agent start-up, then the mutex. Throws EConnListError.
    TBrantleIpConnectionList();
    ~TBrantleIpConnectionList() override;
    TBrantleIpConnectionList(const TBrantleIpConnectionList &) = delete;
    TBrantleIpConnectionList &operator=(const TBrantleIpConnectionList &) = delete;

    // Rebuilds the snapshot: the TCP walk, then the UDP walk, as Protocols
    // asks. A failure leaves the rows appended so far.
    void Refresh();

    int32_t Count() const { return static_cast<int32_t>(m_items.size()); }
    // The row at index; EListError outside 0..Count() - 1.
    const TIpConnInfo &Item(int32_t index) const;

    // Rebuilds the IPv6 snapshot as Protocols asks: TCP connections and
    // listeners in the order of their local then remote endpoint (as
    // tcpConnTable orders IPv4 rows), then the UDP listeners (sockets with no
    // remote endpoint). Locks and Busy as Refresh; a failure leaves the rows
    // appended so far.
    void Refresh6();
    int32_t Count6() const { return static_cast<int32_t>(m_items6.size()); }
    const TIp6ConnInfo &Item6(int32_t index) const;

    TIpProtocols Protocols() const { return m_protocols; }
    void SetProtocols(TIpProtocols protocols) { m_protocols = protocols; }
    const TStatusChange &OnStatusChange() const { return m_onStatusChange; }
    void SetOnStatusChange(TStatusChange handler) { m_onStatusChange = std::move(handler); }
    bool Busy() const { return m_busy; }

protected:
    virtual void DoStatusChange();
    virtual void SetBusy(bool value);

private:
    void Lock();
    void Unlock();
    void ClearRows();
    TIpConnInfo &Row(int32_t index);
    // One GETNEXT on binding; EConnListRefreshError when the agent fails it.
    void QueryNext(snmp::TVarBind &binding);
    // The walks read a table column by column, each request continuing from
    // the previous answer; a column ends where the value type changes.
    using TStore = void (*)(TIpConnInfo &row, const snmp::TValue &value);
    // The first column from start: a new row per answer of its type. False
    // when the agent's view ends at once.
    bool FirstColumn(snmp::TVarBind &binding, const uint32_t (&start)[10], const char *protocol, uint8_t type,
                     TStore store);
    // A further column, into the rows from index first on (EListError past
    // the last row); EConnListRefreshError when the view has ended before it.
    void NextColumn(snmp::TVarBind &binding, int32_t first, uint8_t type, TStore store);
    void TcpWalk();
    void UdpWalk();
    // The walks of Refresh6 (BrantleIpConnectionList6.cpp): each reads one
    // column, the rows' endpoints coming from the index of every answer.
    void Tcp6Walk();
    void Udp6Walk();
    // Goes through the IPv6 rows of a column (start: the column's name then
    // the address type 2), calling take with the index of each; the walk ends
    // at the first answer outside them.
    template <typename F> void Walk6(const uint32_t (&start)[11], F &&take);
    // Lock, Busy, rows cleared, walks, clean-up: one refresh of either snapshot.
    template <typename Rows, typename F> void RefreshRows(Rows &rows, F &&walks);

    std::vector<std::unique_ptr<TIpConnInfo>> m_items;
    std::vector<std::unique_ptr<TIp6ConnInfo>> m_items6;
    TAgentLink m_agent;
    TIpProtocols m_protocols;
    bool m_busy = false;
    TStatusChange m_onStatusChange;
    std::unique_ptr<std::recursive_timed_mutex> m_mutex;
    void *m_trapEvent = nullptr;  // kept, never used
    snmp::TOid m_supportedView{}; // kept, never used
};
