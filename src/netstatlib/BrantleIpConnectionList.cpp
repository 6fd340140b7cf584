#include "netstatlib/BrantleIpConnectionList.h"

#include <chrono>
#include <cstring>
#include <new>

namespace {

// The first column (tcpConnState) of tcpConnTable, and udpLocalAddress of udpTable.
constexpr uint32_t kTcpWalkStart[] = {1, 3, 6, 1, 2, 1, 6, 13, 1, 1};
constexpr uint32_t kUdpWalkStart[] = {1, 3, 6, 1, 2, 1, 7, 5, 1, 1};

void StartAt(snmp::TVarBind &binding, const uint32_t (&name)[10]) {
    binding = snmp::TVarBind{};
    binding.name.length = 10;
    std::memcpy(binding.name.arcs, name, sizeof name);
}

// A column ends where the value type changes; the end of the agent's view
// (NULL) where a further column must follow is an error.
void ExpectMore(const snmp::TVarBind &binding) {
    if (binding.value.type == snmp::kNull)
        throw EConnListRefreshError(netstat::kMsgEndOfResults);
}

uint32_t Address(const snmp::TValue &value) {
    uint32_t address; // the first four octets, first octet lowest in memory
    std::memcpy(&address, value.octets, sizeof address);
    return address;
}

int32_t Integer(const snmp::TValue &value) {
    return static_cast<int32_t>(value.number);
}

} // namespace

TIpProtocols::TIpProtocols(std::initializer_list<TIpProtocol> protocols) : m_bits(0) {
    for (TIpProtocol p : protocols)
        m_bits |= 1u << p;
}

TBrantleIpConnectionList::TBrantleIpConnectionList() {
    m_agent.Start(&m_trapEvent, &m_supportedView);
    m_mutex.reset(new (std::nothrow) std::recursive_timed_mutex);
    if (!m_mutex)
        throw EConnListError(netstat::kMsgNoResources);
}

TBrantleIpConnectionList::~TBrantleIpConnectionList() {
    ClearRows();
    m_mutex.reset();
    m_agent.Stop();
}

const TIpConnInfo &TBrantleIpConnectionList::Item(int32_t index) const {
    if (index < 0 || index >= Count())
        throw EListError(index);
    return *m_items[static_cast<size_t>(index)];
}

TIpConnInfo &TBrantleIpConnectionList::Row(int32_t index) {
    return const_cast<TIpConnInfo &>(Item(index));
}

void TBrantleIpConnectionList::DoStatusChange() {
    if (m_onStatusChange)
        m_onStatusChange(this);
}

void TBrantleIpConnectionList::SetBusy(bool value) {
    if (value == m_busy)
        return;
    m_busy = value;
    DoStatusChange();
}

void TBrantleIpConnectionList::Lock() {
    if (!m_mutex->try_lock_for(std::chrono::milliseconds(100)))
        throw EConnListLockError(netstat::kMsgLock);
}

void TBrantleIpConnectionList::Unlock() {
    // Releasing a mutex this thread holds cannot fail here; kMsgUnlock is
    // kept for a platform where it can.
    m_mutex->unlock();
}

void TBrantleIpConnectionList::ClearRows() {
    while (!m_items.empty()) // the last row first
        m_items.pop_back();
    while (!m_items6.empty())
        m_items6.pop_back();
}

template <typename Rows, typename F> void TBrantleIpConnectionList::RefreshRows(Rows &rows, F &&walks) {
    Lock(); // a failure here changes nothing
    if (m_busy) {
        // Entered again from the refresh running on this thread: refused,
        // leaving that refresh's Busy state and rows alone.
        Unlock();
        throw EConnListError(netstat::kMsgNotInThisState);
    }
    try {
        SetBusy(true);
        while (!rows.empty()) // the last row first
            rows.pop_back();
        walks();
    } catch (...) {
        Unlock();
        SetBusy(false);
        throw;
    }
    Unlock();
    SetBusy(false);
}

void TBrantleIpConnectionList::Refresh() {
    RefreshRows(m_items, [this] {
        if (m_protocols.Contains(tcp_ip))
            TcpWalk();
        if (m_protocols.Contains(udp_ip))
            UdpWalk();
    });
}

void TBrantleIpConnectionList::Refresh6() {
    RefreshRows(m_items6, [this] {
        if (m_protocols.Contains(tcp_ip))
            Tcp6Walk();
        if (m_protocols.Contains(udp_ip))
            Udp6Walk();
    });
}

const TIp6ConnInfo &TBrantleIpConnectionList::Item6(int32_t index) const {
    if (index < 0 || index >= Count6())
        throw EListError(index);
    return *m_items6[static_cast<size_t>(index)];
}

void TBrantleIpConnectionList::QueryNext(snmp::TVarBind &binding) {
    snmp::TVarBindList bindings{&binding, 1};
    if (!m_agent.Query(snmp::kGetNext, bindings))
        throw EConnListRefreshError(netstat::kMsgQueryFailed);
}

bool TBrantleIpConnectionList::FirstColumn(snmp::TVarBind &binding, const uint32_t (&start)[10],
                                           const char *protocol, uint8_t type, TStore store) {
    StartAt(binding, start);
    QueryNext(binding);
    if (binding.value.type == snmp::kNull)
        return false; // nothing in the agent's view from here on
    while (binding.value.type == type) {
        auto row = std::make_unique<TIpConnInfo>(protocol);
        store(*row, binding.value);
        m_items.push_back(std::move(row));
        QueryNext(binding);
    }
    return true;
}

void TBrantleIpConnectionList::NextColumn(snmp::TVarBind &binding, int32_t first, uint8_t type,
                                          TStore store) {
    ExpectMore(binding);
    for (int32_t i = first; binding.value.type == type; ++i, QueryNext(binding))
        store(Row(i), binding.value);
}

// tcpConnTable column by column: state, local address, local port, remote
// address, remote port. When the table is empty, the first answer is the
// object after it: every further column then runs zero times.
void TBrantleIpConnectionList::TcpWalk() {
    const int32_t first = Count();
    snmp::TVarBind b;
    if (!FirstColumn(b, kTcpWalkStart, "TCP", snmp::kInteger,
                     [](TIpConnInfo &row, const snmp::TValue &v) { row.State = Integer(v); }))
        return;
    NextColumn(b, first, snmp::kIpAddress,
               [](TIpConnInfo &row, const snmp::TValue &v) { row.LocalAddr = Address(v); });
    NextColumn(b, first, snmp::kInteger,
               [](TIpConnInfo &row, const snmp::TValue &v) { row.LocalPort = Integer(v); });
    NextColumn(b, first, snmp::kIpAddress,
               [](TIpConnInfo &row, const snmp::TValue &v) { row.RemoteAddr = Address(v); });
    NextColumn(b, first, snmp::kInteger,
               [](TIpConnInfo &row, const snmp::TValue &v) { row.RemotePort = Integer(v); });
}

// udpTable: local address, then local port.
void TBrantleIpConnectionList::UdpWalk() {
    const int32_t first = Count();
    snmp::TVarBind b;
    if (!FirstColumn(b, kUdpWalkStart, "UDP", snmp::kIpAddress,
                     [](TIpConnInfo &row, const snmp::TValue &v) { row.LocalAddr = Address(v); }))
        return;
    NextColumn(b, first, snmp::kInteger,
               [](TIpConnInfo &row, const snmp::TValue &v) { row.LocalPort = Integer(v); });
}
