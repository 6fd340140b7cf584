#include "ProcNetTables.h"

#include <charconv>
#include <cstring>
#include <limits>

namespace mib2 {

namespace {

// Splits text into lines without copying.
template <typename F> void ForEachLine(std::string_view text, F &&f) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        f(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

// Takes the next run of characters up to one of the separators, after
// skipping leading blanks.
std::string_view NextToken(std::string_view &line, std::string_view separators = " \t") {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        line = {};
        return {};
    }
    line.remove_prefix(start);
    const size_t end = line.find_first_of(separators);
    const std::string_view token = line.substr(0, end);
    line.remove_prefix(end == std::string_view::npos ? line.size() : end);
    return token;
}

template <typename T> std::optional<T> Number(std::string_view text, int base = 10) {
    T value{};
    const char *last = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), last, value, base);
    if (text.empty() || ec != std::errc() || ptr != last)
        return std::nullopt;
    return value;
}

// "0100007F:1388": the address as the kernel prints the raw network-order
// word (so in host byte order), eight hex digits, then the port, four.
bool ParseEndpoint(std::string_view token, uint32_t *arcs) {
    if (token.size() != 13 || token[8] != ':')
        return false;
    const auto word = Number<uint32_t>(token.substr(0, 8), 16);
    const auto port = Number<uint32_t>(token.substr(9), 16);
    if (!word || !port)
        return false;
    // The word's bytes in memory are the address octets, first octet first.
    uint8_t octets[4];
    std::memcpy(octets, &*word, sizeof octets);
    for (int i = 0; i < 4; ++i)
        arcs[i] = octets[i];
    arcs[4] = *port;
    return true;
}

// "00000000000000000000000001000000:1388": the four 32-bit words of an IPv6
// address, each printed as the kernel's raw network-order word (so in host
// byte order), then the port.
bool ParseEndpoint6(std::string_view token, uint8_t *octets, uint32_t *port) {
    if (token.size() != 37 || token[32] != ':')
        return false;
    for (int w = 0; w < 4; ++w) {
        const auto word = Number<uint32_t>(token.substr(8 * w, 8), 16);
        if (!word)
            return false;
        std::memcpy(octets + 4 * w, &*word, 4);
    }
    const auto p = Number<uint32_t>(token.substr(33), 16);
    if (!p)
        return false;
    *port = *p;
    return true;
}

// One line of /proc/net/tcp or /proc/net/udp: "sl: local remote st ...".
struct TSocketLine {
    uint32_t local[5];
    uint32_t remote[5];
    unsigned state;
};

std::optional<TSocketLine> ParseSocketLine(std::string_view line) {
    TSocketLine s{};
    const std::string_view slot = NextToken(line); // the header line has "sl" here
    if (slot.size() < 2 || slot.back() != ':')
        return std::nullopt;
    if (!ParseEndpoint(NextToken(line), s.local) || !ParseEndpoint(NextToken(line), s.remote))
        return std::nullopt;
    const auto state = Number<unsigned>(NextToken(line), 16);
    if (!state)
        return std::nullopt;
    s.state = *state;
    return s;
}

} // namespace

std::vector<TInetSocket> ParseInetSockets(std::string_view text, bool ipv6) {
    std::vector<TInetSocket> sockets;
    sockets.reserve(text.size() / 150 + 1);
    ForEachLine(text, [&](std::string_view line) {
        TInetSocket s;
        const std::string_view slot = NextToken(line); // the header line has "sl" here
        if (slot.size() < 2 || slot.back() != ':')
            return;
        const std::string_view local = NextToken(line);
        const std::string_view remote = NextToken(line);
        if (ipv6) {
            s.family = kInetIPv6;
            if (!ParseEndpoint6(local, s.local.data(), &s.localPort) ||
                !ParseEndpoint6(remote, s.remote.data(), &s.remotePort))
                return;
        } else {
            uint32_t l[5];
            uint32_t r[5];
            if (!ParseEndpoint(local, l) || !ParseEndpoint(remote, r))
                return;
            for (int i = 0; i < 4; ++i) {
                s.local[i] = static_cast<uint8_t>(l[i]);
                s.remote[i] = static_cast<uint8_t>(r[i]);
            }
            s.localPort = l[4];
            s.remotePort = r[4];
        }
        const auto state = Number<unsigned>(NextToken(line), 16);
        if (!state)
            return;
        s.kernelState = *state;
        // Then: tx:rx queues, timer, retransmits, uid, timeout, inode.
        std::string_view inode;
        for (int field = 0; field < 6; ++field)
            inode = NextToken(line);
        const auto number = Number<uint64_t>(inode);
        if (!number)
            return;
        s.inode = *number;
        sockets.push_back(s);
    });
    return sockets;
}

TSnmpFields ParseSnmp(std::string_view text) {
    TSnmpFields fields;
    std::string_view header; // the previous line, when it named fields
    ForEachLine(text, [&](std::string_view line) {
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) {
            header = {};
            return;
        }
        const std::string_view section = line.substr(0, colon);
        if (header.substr(0, colon + 1) != line.substr(0, colon + 1)) {
            header = line; // a header line: the next line with this section holds the values
            return;
        }
        std::string_view names = header.substr(colon + 1);
        std::string_view values = line.substr(colon + 1);
        for (;;) {
            const std::string_view name = NextToken(names);
            const std::string_view value = NextToken(values);
            if (name.empty() || value.empty())
                break;
            std::string key;
            key.reserve(section.size() + 1 + name.size());
            key.append(section).append(1, '.').append(name);
            fields.insert_or_assign(std::move(key), std::string(value));
        }
        header = {};
    });
    return fields;
}

std::optional<int32_t> FieldInteger(const TSnmpFields &fields, std::string_view key) {
    const auto it = fields.find(key);
    if (it == fields.end())
        return std::nullopt;
    const auto value = Number<int64_t>(it->second);
    if (!value || *value < std::numeric_limits<int32_t>::min() ||
        *value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(*value);
}

std::optional<uint32_t> FieldCounter(const TSnmpFields &fields, std::string_view key) {
    const auto it = fields.find(key);
    if (it == fields.end())
        return std::nullopt;
    // The kernel keeps 64-bit counts; Counter32 is the count modulo 2^32.
    if (const auto value = Number<uint64_t>(it->second))
        return static_cast<uint32_t>(*value);
    return std::nullopt;
}

std::optional<uint32_t> FieldGauge(const TSnmpFields &fields, std::string_view key) {
    const auto it = fields.find(key);
    if (it == fields.end())
        return std::nullopt;
    if (const auto value = Number<uint64_t>(it->second))
        return static_cast<uint32_t>(std::min<uint64_t>(*value, std::numeric_limits<uint32_t>::max()));
    return std::nullopt;
}

int32_t MibTcpState(unsigned kernelState) {
    // Kernel TCP states 1..12 (ESTABLISHED .. NEW_SYN_RECV) -> tcpConnState (RFC 1213).
    static constexpr int32_t kMap[] = {
        0,  // 0: none
        5,  // 01 ESTABLISHED -> established
        3,  // 02 SYN_SENT -> synSent
        4,  // 03 SYN_RECV -> synReceived
        6,  // 04 FIN_WAIT1 -> finWait1
        7,  // 05 FIN_WAIT2 -> finWait2
        11, // 06 TIME_WAIT -> timeWait
        1,  // 07 CLOSE -> closed
        8,  // 08 CLOSE_WAIT -> closeWait
        9,  // 09 LAST_ACK -> lastAck
        2,  // 0A LISTEN -> listen
        10, // 0B CLOSING -> closing
        4,  // 0C NEW_SYN_RECV (a pending request) -> synReceived
    };
    return kernelState < std::size(kMap) ? kMap[kernelState] : 0;
}

std::vector<TConnRow> ParseTcp(std::string_view text) {
    std::vector<TConnRow> rows;
    rows.reserve(text.size() / 150 + 1); // about one line per 150 bytes
    ForEachLine(text, [&](std::string_view line) {
        const auto s = ParseSocketLine(line);
        if (!s)
            return;
        const int32_t state = MibTcpState(s->state);
        if (state == 0)
            return;
        TConnRow row;
        std::copy(s->local, s->local + 5, row.index.begin());
        std::copy(s->remote, s->remote + 5, row.index.begin() + 5);
        row.state = state;
        rows.push_back(row);
    });
    return rows;
}

std::vector<TConnRow> ParseUdp(std::string_view text) {
    std::vector<TConnRow> rows;
    ForEachLine(text, [&](std::string_view line) {
        const auto s = ParseSocketLine(line);
        if (!s || s->state != 0x07) // 07: unconnected, accepting from anyone
            return;
        TConnRow row;
        std::copy(s->local, s->local + 5, row.index.begin());
        rows.push_back(row);
    });
    return rows;
}

} // namespace mib2
