#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Echo requests out, ICMP messages in (RFC 792). Every received byte is read
// through the bounds-checked cursor; a packet that is short, malformed or not
// about an echo is reported as Other and ignored by the caller.
namespace qvx::icmp {

enum class TInboundKind {
    Other,
    EchoReply, // an echo reply: Id, Seq, From, the echoed data
    Report,    // an error message quoting an echo request: Type, Code, Id, Seq, From, QuotedDestination
};

struct TInbound {
    TInboundKind Kind = TInboundKind::Other;
    std::uint32_t From = 0;              // sender, host byte order
    std::uint32_t QuotedDestination = 0; // destination of the quoted request, host byte order
    std::uint8_t Type = 0;
    std::uint8_t Code = 0;
    std::uint16_t Id = 0;
    std::uint16_t Seq = 0;
    // From the IP header, when the packet carried one.
    std::uint8_t Ttl = 0;
    std::uint8_t Tos = 0;
    std::uint8_t Flags = 0;
    const std::uint8_t *Data = nullptr; // echoed data, inside the parsed packet
    std::size_t DataSize = 0;
};

// The Internet checksum (RFC 1071) of `size` bytes.
std::uint16_t Checksum(const std::uint8_t *data, std::size_t size);

// An echo message of `type` without its checksum (ICMPv6 leaves it to the kernel).
std::vector<std::uint8_t> BuildEchoHeader(std::uint8_t type, std::uint16_t id, std::uint16_t seq,
                                          const void *data, std::size_t size);
// An echo request (type 8) with its checksum filled in.
std::vector<std::uint8_t> BuildEchoRequest(std::uint16_t id, std::uint16_t seq, const void *data,
                                           std::size_t size);

// What a raw ICMP socket receives: the IP header, then the ICMP message.
TInbound ParseRawPacket(const std::uint8_t *packet, std::size_t size);

// What a datagram ICMP socket receives: the ICMP message alone; `from` is the
// sender's address (host byte order) from the socket.
TInbound ParseEchoDatagram(const std::uint8_t *message, std::size_t size, std::uint32_t from);

// The type of an echo request: 8 in ICMP (RFC 792), 128 in ICMPv6 (RFC 4443 4.1).
inline constexpr std::uint8_t EchoRequestType = 8;
inline constexpr std::uint8_t Echo6RequestType = 128;

// The echo request header (of `requestType`) that the kernel quotes with an
// error-queue report.
bool ParseQuotedEcho(const std::uint8_t *payload, std::size_t size, std::uint8_t requestType,
                     std::uint16_t &id, std::uint16_t &seq);

} // namespace qvx::icmp
