#include "Icmp6Packet.h"

#include "net/ByteCursor.h"

#include <cstring>

namespace qvx::icmp {
namespace {

constexpr std::uint8_t NextHopByHop = 0;     // RFC 8200 4.3
constexpr std::uint8_t NextRouting = 43;     // RFC 8200 4.4
constexpr std::uint8_t NextFragment = 44;    // RFC 8200 4.5
constexpr std::uint8_t NextDestination = 60; // RFC 8200 4.6
constexpr std::uint8_t NextIcmp6 = 58;
// Extension headers walked in a quoted packet, at most.
constexpr int MaxExtensionHeaders = 8;

bool IsErrorType(std::uint8_t type) {
    return type == Icmp6Unreachable || type == Icmp6PacketTooBig || type == Icmp6TimeExceeded ||
           type == Icmp6ParameterProblem;
}

// The quoted packet at the cursor: its IPv6 header, then its extension
// headers up to the ICMPv6 header, which the cursor is left at. False when it
// is not an ICMPv6 packet, or a fragment other than the first.
bool SkipToQuotedIcmp6(TByteCursor &c, std::uint8_t *destination) {
    std::uint8_t version = 0, next = 0, hopLimit = 0;
    std::uint16_t payloadLength = 0;
    // Version (4 bits), traffic class (8), flow label (20), payload length,
    // next header, hop limit, source, destination (RFC 8200 3).
    if (!c.U8(version) || (version >> 4) != 6 || !c.Skip(3) || !c.U16(payloadLength) || !c.U8(next) ||
        !c.U8(hopLimit) || !c.Skip(16) || !c.Copy(16, destination))
        return false;
    for (int i = 0; i < MaxExtensionHeaders; ++i) {
        if (next == NextIcmp6)
            return true;
        std::uint8_t following = 0, length = 0;
        if (next == NextFragment) {
            // Next header, reserved, offset (13 bits) and flags, identification.
            std::uint16_t offsetFlags = 0;
            if (!c.U8(following) || !c.Skip(1) || !c.U16(offsetFlags) || !c.Skip(4) ||
                (offsetFlags >> 3) != 0)
                return false;
        } else if (next == NextHopByHop || next == NextRouting || next == NextDestination) {
            // Next header, then the length in 8-octet units beyond the first 8.
            if (!c.U8(following) || !c.U8(length) || !c.Skip(std::size_t(length) * 8 + 6))
                return false;
        } else {
            return false;
        }
        next = following;
    }
    return false;
}

} // namespace

TInbound6 ParseIcmp6Message(const std::uint8_t *message, std::size_t size) {
    TByteCursor c(message, size);
    TInbound6 in;
    std::uint16_t checksum = 0;
    if (!c.U8(in.Type) || !c.U8(in.Code) || !c.U16(checksum))
        return {};
    if (in.Type == Icmp6EchoReply) {
        if (!c.U16(in.Id) || !c.U16(in.Seq))
            return {};
        in.DataSize = c.Remaining();
        c.View(in.DataSize, in.Data);
        in.Kind = TInboundKind::EchoReply;
        return in;
    }
    if (!IsErrorType(in.Type))
        return {};
    std::uint8_t quotedType = 0, quotedCode = 0;
    std::uint16_t quotedChecksum = 0;
    if (!c.U32(in.Parameter) || !SkipToQuotedIcmp6(c, in.QuotedDestination) || !c.U8(quotedType) ||
        !c.U8(quotedCode) || !c.U16(quotedChecksum) || !c.U16(in.Id) || !c.U16(in.Seq) ||
        quotedType != Echo6RequestType)
        return {};
    in.Kind = TInboundKind::Report;
    return in;
}

std::vector<std::uint8_t> BuildEcho6Request(std::uint16_t id, std::uint16_t seq, const void *data,
                                            std::size_t size) {
    return BuildEchoHeader(Echo6RequestType, id, seq, data, size);
}

} // namespace qvx::icmp
