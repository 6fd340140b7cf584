#pragma once

#include "IcmpPacket.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// ICMPv6 echo requests out, ICMPv6 messages in (RFC 4443). Both kinds of
// ICMPv6 socket receive the message without its IPv6 header, and the kernel
// has checked its checksum before (a raw ICMPv6 socket checks it as well), so
// the reader looks at the message alone. Every received byte is read through
// the bounds-checked cursor; anything short, malformed or not about an echo
// is Other.
namespace qvx::icmp {

// ICMPv6 types (RFC 4443 2.1).
inline constexpr std::uint8_t Icmp6Unreachable = 1;
inline constexpr std::uint8_t Icmp6PacketTooBig = 2;
inline constexpr std::uint8_t Icmp6TimeExceeded = 3;
inline constexpr std::uint8_t Icmp6ParameterProblem = 4;
inline constexpr std::uint8_t Icmp6EchoReply = 129;

struct TInbound6 {
    TInboundKind Kind = TInboundKind::Other;
    std::uint8_t Type = 0;
    std::uint8_t Code = 0;
    std::uint16_t Id = 0;
    std::uint16_t Seq = 0;
    // The word after an error's checksum: a packet too big's MTU, a
    // parameter problem's pointer (RFC 4443 3.2, 3.4).
    std::uint32_t Parameter = 0;
    // The destination of the request an error quotes.
    std::uint8_t QuotedDestination[16] = {};
    const std::uint8_t *Data = nullptr; // echoed data, inside the message
    std::size_t DataSize = 0;
};

// An echo reply, or an error message quoting an echo request: the quoted
// IPv6 header, extension headers included, up to the request's identifier
// and sequence (RFC 8200 4).
TInbound6 ParseIcmp6Message(const std::uint8_t *message, std::size_t size);

// An ICMPv6 echo request (type 128); its checksum is the kernel's.
std::vector<std::uint8_t> BuildEcho6Request(std::uint16_t id, std::uint16_t seq, const void *data,
                                            std::size_t size);

} // namespace qvx::icmp
