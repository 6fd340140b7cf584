// The exports of QVX_NetStat and the library's process-wide state. Every export
// catches every failure: none crosses the C boundary. A failed export leaves
// its result neutral (false, 0, the caller's record untouched) and keeps the
// failure's class and message for GetNetStatError.

#include "netstatlib/BrantleIpConnectionList.h"
#include "netstatlib/CounterList.h"
#include "netstatlib/NetStatExports.h"
#include "netstatlib/ShortString.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <type_traits>

#define QVX_NETSTAT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The library's objects: absent until INITDATA.
std::unique_ptr<TBrantleIpConnectionList> ConnectionList;
std::unique_ptr<TUdpStats> UdpStats;
std::unique_ptr<TTCPStats> TcpStats;
std::unique_ptr<TIpStats> IpStats;
std::unique_ptr<TIcmpStats> IcmpStats;

// A gate, not a lock: while set, UpdateIPConnectionList keeps the snapshot
// that a reader is going through.
uint8_t DataLock = 0;

// The failure of this thread's last export, for GetNetStatError. Fixed size,
// so that nothing is freed at thread exit.
struct TLastFailure {
    int32_t errorClass;
    char message[256];
};
thread_local TLastFailure LastFailure{};

void Keep(int32_t errorClass, const char *message) {
    LastFailure.errorClass = errorClass;
    std::snprintf(LastFailure.message, sizeof LastFailure.message, "%s", message);
}

void Clear() {
    LastFailure.errorClass = netstat::kNoError;
    LastFailure.message[0] = '\0';
}

// Runs body for an export: clears the last failure first, and turns any
// failure into neutral plus the kept failure. Success clears it again, since
// body may have called an export that failed (from an agent's callback).
template <typename R, typename F> R Guarded(R neutral, F &&body) {
    Clear();
    try {
        R result = body();
        Clear();
        return result;
    } catch (const Exception &e) {
        Keep(e.ErrorClass(), e.what());
    } catch (const std::exception &e) {
        Keep(netstat::kOtherError, e.what());
    } catch (...) {
        Keep(netstat::kOtherError, "Unknown failure");
    }
    return neutral;
}

template <typename F> void Guarded(F &&body) {
    Guarded(0, [&] {
        body();
        return 0;
    });
}

// An object that only exists between INITDATA and FREEDATA.
template <typename T> T &Existing(const std::unique_ptr<T> &object) {
    if (!object)
        throw EConnListError(netstat::kMsgNotInThisState);
    return *object;
}

const char *StateName(int32_t state) {
    static constexpr const char *kNames[] = {
        "CLOSED",     "LISTEN",     "SYN_SENT", "SYN_RECEIVED", "ESTABLISHED", "FIN_WAIT_1",
        "FIN_WAIT_2", "CLOSE_WAIT", "LAST_ACK", "CLOSING",      "TIME_WAIT",   "TCB_DISCARD",
    };
    return state >= 1 && state <= 12 ? kNames[state - 1] : "UNKNOWN";
}

// The four octets of an address, first octet (lowest in memory) first.
void WriteAddress(uint8_t *field, uint32_t address) {
    uint8_t o[4];
    std::memcpy(o, &address, sizeof o);
    char text[20];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", o[0], o[1], o[2], o[3]);
    WriteShortString(field, 16, text);
}

// An address of the IPv6 snapshot as text: RFC 5952 for IPv6 (the C
// library's form: lower case, the longest run of zero groups shortened, an
// IPv4-mapped address as ::ffff:a.b.c.d), dotted decimal for IPv4.
void WriteInetAddress(uint8_t *field, uint32_t family, const std::array<uint8_t, 16> &address) {
    char text[INET6_ADDRSTRLEN] = "";
    inet_ntop(family == 1 ? AF_INET : AF_INET6, address.data(), text, sizeof text);
    WriteShortString(field, 45, text);
}

void FillCounter(TCounterRecord *record, const TCounterList &list, int32_t index) {
    const TNetstatCounterObject &counter = list.Counter(index); // before the record is touched
    if (!record)
        throw EConnListError(netstat::kMsgNoRecord);
    TCounterRecord filled{};
    WriteShortString(filled.name, 255, counter.Name());
    filled.value = counter.ReadValue();
    WriteShortString(filled.description, 255, counter.Description());
    std::memcpy(record, &filled, sizeof filled);
}

} // namespace

QVX_NETSTAT_EXPORT void INITDATA() {
    Guarded([] {
        // A failure leaves the objects created before it in place.
        ConnectionList = std::make_unique<TBrantleIpConnectionList>();
        UdpStats = std::make_unique<TUdpStats>();
        TcpStats = std::make_unique<TTCPStats>();
        IpStats = std::make_unique<TIpStats>();
        IcmpStats = std::make_unique<TIcmpStats>();
    });
}

QVX_NETSTAT_EXPORT void FREEDATA() {
    Guarded([] {
        ConnectionList.reset();
        UdpStats.reset();
        TcpStats.reset();
        IpStats.reset();
        IcmpStats.reset();
    });
}

QVX_NETSTAT_EXPORT void LockDATA() {
    Guarded([] { DataLock = 1; });
}

QVX_NETSTAT_EXPORT void UnLockDATA() {
    Guarded([] { DataLock = 0; });
}

QVX_NETSTAT_EXPORT bool UpdateIPConnectionList() {
    return Guarded(false, [] {
        if (DataLock)
            return false;
        Existing(ConnectionList).Refresh();
        return true;
    });
}

QVX_NETSTAT_EXPORT int32_t NBofConnection() {
    return Guarded(0, [] { return Existing(ConnectionList).Count(); });
}

QVX_NETSTAT_EXPORT void GetConnectionNB(TConnectionRecord *record, int32_t index) {
    Guarded([&] {
        const TIpConnInfo &row = Existing(ConnectionList).Item(index); // before the record is touched
        if (!record)
            throw EConnListError(netstat::kMsgNoRecord);
        TConnectionRecord filled{};
        WriteShortString(filled.protocol, 3, row.Protocol);
        WriteAddress(filled.localAddress, row.LocalAddr);
        filled.localPort = row.LocalPort;
        WriteAddress(filled.remoteAddress, row.RemoteAddr);
        filled.remotePort = row.State == 2 ? 0 : row.RemotePort; // a listener has no remote port
        WriteShortString(filled.stateName, 255, StateName(row.State));
        std::memcpy(record, &filled, sizeof filled);
    });
}

QVX_NETSTAT_EXPORT bool UpdateIPv6ConnectionList() {
    return Guarded(false, [] {
        if (DataLock)
            return false;
        Existing(ConnectionList).Refresh6();
        return true;
    });
}

QVX_NETSTAT_EXPORT int32_t NBofIPv6Connection() {
    return Guarded(0, [] { return Existing(ConnectionList).Count6(); });
}

QVX_NETSTAT_EXPORT void GetIPv6ConnectionNB(TIPv6ConnectionRecord *record, int32_t index) {
    Guarded([&] {
        const TIp6ConnInfo &row = Existing(ConnectionList).Item6(index); // before the record is touched
        if (!record)
            throw EConnListError(netstat::kMsgNoRecord);
        TIPv6ConnectionRecord filled{};
        WriteShortString(filled.protocol, 3, row.Protocol);
        WriteInetAddress(filled.localAddress, row.LocalFamily, row.LocalAddr);
        filled.localPort = row.LocalPort;
        WriteInetAddress(filled.remoteAddress, row.RemoteFamily, row.RemoteAddr);
        filled.remotePort = row.State == 2 ? 0 : row.RemotePort;
        WriteShortString(filled.stateName, 255, StateName(row.State));
        std::memcpy(record, &filled, sizeof filled);
    });
}

QVX_NETSTAT_EXPORT bool UpdateStatsList() {
    return Guarded(false, [] { return DataLock == 0; });
}

QVX_NETSTAT_EXPORT int32_t NBofUDPStats() {
    return Guarded(0, [] { return Existing(UdpStats).Count(); });
}

QVX_NETSTAT_EXPORT void GetUDPStatsNB(TCounterRecord *record, int32_t index) {
    Guarded([&] { FillCounter(record, Existing(UdpStats), index); });
}

QVX_NETSTAT_EXPORT int32_t NBofTCPStats() {
    return Guarded(0, [] { return Existing(TcpStats).Count(); });
}

QVX_NETSTAT_EXPORT void GetTCPStatsNB(TCounterRecord *record, int32_t index) {
    Guarded([&] { FillCounter(record, Existing(TcpStats), index); });
}

QVX_NETSTAT_EXPORT int32_t NBofIPStats() {
    return Guarded(0, [] { return Existing(IpStats).Count(); });
}

QVX_NETSTAT_EXPORT void GetIPStatsNB(TCounterRecord *record, int32_t index) {
    Guarded([&] { FillCounter(record, Existing(IpStats), index); });
}

QVX_NETSTAT_EXPORT int32_t NBofICMPStats() {
    return Guarded(0, [] { return Existing(IcmpStats).Count(); });
}

QVX_NETSTAT_EXPORT void GetICMPStatsNB(TCounterRecord *record, int32_t index) {
    Guarded([&] { FillCounter(record, Existing(IcmpStats), index); });
}

// Not cleared on entry: it reports the export called before it.
QVX_NETSTAT_EXPORT int32_t GetNetStatError(char *message, int32_t capacity) {
    if (message && capacity > 0)
        std::snprintf(message, static_cast<size_t>(capacity), "%s", LastFailure.message);
    return LastFailure.errorClass;
}

// The definitions above have the types the program binds them with.
static_assert(std::is_same_v<decltype(&INITDATA), netstat::TINITDATA>);
static_assert(std::is_same_v<decltype(&FREEDATA), netstat::TFREEDATA>);
static_assert(std::is_same_v<decltype(&LockDATA), netstat::TLockDATA>);
static_assert(std::is_same_v<decltype(&UnLockDATA), netstat::TUnLockDATA>);
static_assert(std::is_same_v<decltype(&UpdateIPConnectionList), netstat::TUpdateIPConnectionList>);
static_assert(std::is_same_v<decltype(&NBofConnection), netstat::TNBofConnection>);
static_assert(std::is_same_v<decltype(&GetConnectionNB), netstat::TGetConnectionNB>);
static_assert(std::is_same_v<decltype(&UpdateStatsList), netstat::TUpdateStatsList>);
static_assert(std::is_same_v<decltype(&NBofUDPStats), netstat::TNBofStats>);
static_assert(std::is_same_v<decltype(&GetUDPStatsNB), netstat::TGetStatsNB>);
static_assert(std::is_same_v<decltype(&NBofTCPStats), netstat::TNBofStats>);
static_assert(std::is_same_v<decltype(&GetTCPStatsNB), netstat::TGetStatsNB>);
static_assert(std::is_same_v<decltype(&NBofIPStats), netstat::TNBofStats>);
static_assert(std::is_same_v<decltype(&GetIPStatsNB), netstat::TGetStatsNB>);
static_assert(std::is_same_v<decltype(&NBofICMPStats), netstat::TNBofStats>);
static_assert(std::is_same_v<decltype(&GetICMPStatsNB), netstat::TGetStatsNB>);
static_assert(std::is_same_v<decltype(&GetNetStatError), netstat::TGetNetStatError>);
static_assert(std::is_same_v<decltype(&UpdateIPv6ConnectionList), netstat::TUpdateIPv6ConnectionList>);
static_assert(std::is_same_v<decltype(&NBofIPv6Connection), netstat::TNBofIPv6Connection>);
static_assert(std::is_same_v<decltype(&GetIPv6ConnectionNB), netstat::TGetIPv6ConnectionNB>);
