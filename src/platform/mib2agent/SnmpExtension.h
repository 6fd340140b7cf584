#pragma once

// The calling convention between the statistics library and a MIB-II agent
// library: two C entry points looked up by name, exchanging fixed-size records
// that the caller owns. Nothing is allocated on one side and freed on the
// other; a name and a value travel inline in the binding.
//
// Declarations only: both sides (the agent, QVX_NetStat, the test agents)
// include this file and nothing else of each other.

#include <cstddef>
#include <cstdint>

namespace snmp {

// File name of the agent library; QVX_NetStat loads it from its own directory.
inline constexpr const char *kAgentFileName = "QVX_Mib2Agent.so";
inline constexpr const char *kInitName = "SnmpExtensionInit";
inline constexpr const char *kQueryName = "SnmpExtensionQuery";

// Request types (SNMP PDU tags). The agent answers GETNEXT only.
inline constexpr uint8_t kGet = 0xA0;
inline constexpr uint8_t kGetNext = 0xA1;

// Value types (ASN.1 / SMI tags, RFC 1155).
inline constexpr uint8_t kInteger = 0x02;
inline constexpr uint8_t kOctetString = 0x04;
inline constexpr uint8_t kNull = 0x05; // the end of the agent's view
inline constexpr uint8_t kObjectId = 0x06;
inline constexpr uint8_t kIpAddress = 0x40;
inline constexpr uint8_t kCounter32 = 0x41;
inline constexpr uint8_t kGauge32 = 0x42;
inline constexpr uint8_t kTimeTicks = 0x43;
inline constexpr uint8_t kUInteger32 = 0x47;

// Error statuses (RFC 1157).
inline constexpr int32_t kNoError = 0;
inline constexpr int32_t kNoSuchName = 2;
inline constexpr int32_t kGenErr = 5;

// An object identifier of up to 128 arcs (the SNMP limit).
inline constexpr uint32_t kMaxArcs = 128;
struct TOid {
    uint32_t length; // arcs in use
    uint32_t arcs[kMaxArcs];
};

inline constexpr uint32_t kMaxOctets = 16;
struct TValue {
    uint8_t type; // one of the value types above
    uint8_t reserved[3];
    uint32_t number;     // INTEGER (two's complement), Counter32, Gauge32, UInteger32, TimeTicks
    uint32_t octetCount; // octets in use (IpAddress: 4, first octet first)
    uint8_t octets[kMaxOctets];
};

struct TVarBind {
    TOid name;
    TValue value;
};

struct TVarBindList {
    TVarBind *list;
    uint32_t count;
};

static_assert(sizeof(TOid) == 4 + 4 * kMaxArcs);
static_assert(offsetof(TValue, number) == 4 && offsetof(TValue, octetCount) == 8 &&
              offsetof(TValue, octets) == 12);
static_assert(sizeof(TVarBind) == sizeof(TOid) + sizeof(TValue));

// SnmpExtensionInit(uptime reference in ms, receives the trap event, receives
// the view the agent serves) -> nonzero on success.
using TInitFunction = int32_t (*)(uint32_t uptimeReference, void **trapEvent, TOid *supportedView);
// SnmpExtensionQuery(request type, bindings, receives the error status,
// receives the error index) -> nonzero on success. On success each binding
// holds the name and value of the next variable in MIB order, or a value of
// type kNull at the end of the view.
using TQueryFunction = int32_t (*)(uint8_t requestType, TVarBindList *bindings, int32_t *errorStatus,
                                   int32_t *errorIndex);

} // namespace snmp
