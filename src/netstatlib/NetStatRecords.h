#pragma once

// The two records that cross between QVX_NetStat and the program that loads
// it, laid out byte for byte the same on both sides (little-endian). A short
// string field of capacity c takes c + 1 bytes: byte 0 holds the length n,
// bytes 1..n the characters (8-bit text); a longer text is cut to c characters.
// The library zeroes every byte it does not fill (padding and string tails).
//
// Declarations only: the library and the program both include this file.

#include <cstddef>
#include <cstdint>

// One row of the connection snapshot, filled by GetConnectionNB.
struct TConnectionRecord {
    uint8_t protocol[4];       // capacity 3: "TCP" or "UDP"
    uint8_t localAddress[17];  // capacity 16: dotted decimal
    uint8_t padding1[3];       //
    int32_t localPort;         //
    uint8_t remoteAddress[17]; // capacity 16: dotted decimal
    uint8_t padding2[3];       //
    int32_t remotePort;        // 0 for a listener
    uint8_t stateName[256];    // capacity 255: "ESTABLISHED", ... or "UNKNOWN"
};

// One row of the IPv6 connection snapshot, filled by GetIPv6ConnectionNB: the
// fields of TConnectionRecord, in the same order, with room for an IPv6
// address in RFC 5952 text (at most 45 characters, "ffff:...:255.255.255.255").
struct TIPv6ConnectionRecord {
    uint8_t protocol[4];       // capacity 3: "TCP" or "UDP"
    uint8_t localAddress[46];  // capacity 45: RFC 5952 text, such as "2001:db8::1" or "::"
    uint8_t padding1[2];       //
    int32_t localPort;         //
    uint8_t remoteAddress[46]; // capacity 45: RFC 5952 text
    uint8_t padding2[2];       //
    int32_t remotePort;        // 0 for a listener
    uint8_t stateName[256];    // capacity 255: as in TConnectionRecord
};

// One counter, filled by the four Get...StatsNB exports.
struct TCounterRecord {
    uint8_t name[256];        // capacity 255: the MIB object name, such as "ipDefaultTTL"
    uint32_t value;           // the agent's 32 bits (INTEGER objects in two's complement)
    uint8_t description[256]; // capacity 255: such as "Default TTL"
};

static_assert(sizeof(TConnectionRecord) == 308);
static_assert(offsetof(TConnectionRecord, protocol) == 0);
static_assert(offsetof(TConnectionRecord, localAddress) == 4);
static_assert(offsetof(TConnectionRecord, localPort) == 24);
static_assert(offsetof(TConnectionRecord, remoteAddress) == 28);
static_assert(offsetof(TConnectionRecord, remotePort) == 48);
static_assert(offsetof(TConnectionRecord, stateName) == 52);

static_assert(sizeof(TIPv6ConnectionRecord) == 364);
static_assert(offsetof(TIPv6ConnectionRecord, protocol) == 0);
static_assert(offsetof(TIPv6ConnectionRecord, localAddress) == 4);
static_assert(offsetof(TIPv6ConnectionRecord, localPort) == 52);
static_assert(offsetof(TIPv6ConnectionRecord, remoteAddress) == 56);
static_assert(offsetof(TIPv6ConnectionRecord, remotePort) == 104);
static_assert(offsetof(TIPv6ConnectionRecord, stateName) == 108);

static_assert(sizeof(TCounterRecord) == 516);
static_assert(offsetof(TCounterRecord, name) == 0);
static_assert(offsetof(TCounterRecord, value) == 256);
static_assert(offsetof(TCounterRecord, description) == 260);
