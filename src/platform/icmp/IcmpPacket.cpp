#include "IcmpPacket.h"

#include "net/ByteCursor.h"

#include <cstring>

namespace qvx::icmp {
namespace {

constexpr std::uint8_t IcmpProtocol = 1;
constexpr std::uint8_t TypeEchoReply = 0;
constexpr std::uint8_t TypeUnreachable = 3;
constexpr std::uint8_t TypeSourceQuench = 4;
constexpr std::uint8_t TypeTimeExceeded = 11;
constexpr std::uint8_t TypeParameterProblem = 12;
constexpr std::size_t EchoHeaderSize = 8;

bool IsReportType(std::uint8_t type) {
    return type == TypeUnreachable || type == TypeSourceQuench || type == TypeTimeExceeded ||
           type == TypeParameterProblem;
}

struct TIpHeader {
    std::size_t HeaderSize = 0;
    std::size_t TotalSize = 0;
    std::uint8_t Tos = 0;
    std::uint8_t Flags = 0;
    std::uint8_t Ttl = 0;
    std::uint8_t Protocol = 0;
    std::uint32_t Source = 0;
    std::uint32_t Destination = 0;
};

// An IPv4 header (RFC 791 3.1) at the cursor; the cursor ends after it, options skipped.
bool ReadIpHeader(TByteCursor &c, TIpHeader &h) {
    const std::size_t start = c.Pos();
    std::uint8_t versionIhl = 0, tos = 0, ttl = 0, protocol = 0;
    std::uint16_t total = 0, id = 0, fragment = 0, checksum = 0;
    if (!c.U8(versionIhl) || !c.U8(tos) || !c.U16(total) || !c.U16(id) || !c.U16(fragment) || !c.U8(ttl) ||
        !c.U8(protocol) || !c.U16(checksum) || !c.U32(h.Source) || !c.U32(h.Destination))
        return false;
    h.HeaderSize = std::size_t(versionIhl & 0x0F) * 4; // in 32-bit words
    if ((versionIhl >> 4) != 4 || h.HeaderSize < 20 || !c.Seek(start + h.HeaderSize))
        return false;
    h.TotalSize = total;
    h.Tos = tos;
    h.Flags = std::uint8_t(fragment >> 13); // reserved, don't fragment (2), more fragments
    h.Ttl = ttl;
    h.Protocol = protocol;
    return true;
}

// The ICMP message after its type and code: an echo reply's identifier,
// sequence and data, or the request that an error message quotes.
TInbound ReadIcmpBody(TByteCursor &c, std::uint8_t type, std::uint8_t code, std::uint32_t from) {
    TInbound in;
    in.From = from;
    in.Type = type;
    in.Code = code;
    std::uint16_t checksum = 0;
    if (!c.U16(checksum))
        return in;
    if (type == TypeEchoReply) {
        if (!c.U16(in.Id) || !c.U16(in.Seq))
            return in;
        in.DataSize = c.Remaining();
        c.View(in.DataSize, in.Data);
        in.Kind = TInboundKind::EchoReply;
        return in;
    }
    if (!IsReportType(type))
        return in;
    // 4 bytes unused (pointer, next-hop MTU), then the offending datagram's
    // IP header and at least the first 8 bytes of its payload (RFC 792).
    TIpHeader quoted;
    std::uint8_t quotedType = 0, quotedCode = 0;
    std::uint16_t quotedChecksum = 0;
    if (!c.Skip(4) || !ReadIpHeader(c, quoted) || quoted.Protocol != IcmpProtocol || !c.U8(quotedType) ||
        !c.U8(quotedCode) || !c.U16(quotedChecksum) || !c.U16(in.Id) || !c.U16(in.Seq))
        return in;
    if (quotedType != EchoRequestType)
        return in;
    in.QuotedDestination = quoted.Destination;
    in.Kind = TInboundKind::Report;
    return in;
}

} // namespace

std::uint16_t Checksum(const std::uint8_t *data, std::size_t size) {
    std::uint32_t sum = 0;
    std::size_t i = 0;
    for (; i + 1 < size; i += 2)
        sum += std::uint32_t(data[i] << 8 | data[i + 1]);
    if (i < size)
        sum += std::uint32_t(data[i] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return std::uint16_t(~sum);
}

std::vector<std::uint8_t> BuildEchoHeader(std::uint8_t type, std::uint16_t id, std::uint16_t seq,
                                          const void *data, std::size_t size) {
    std::vector<std::uint8_t> packet(EchoHeaderSize + size);
    packet[0] = type;
    packet[1] = 0; // code
    packet[4] = std::uint8_t(id >> 8);
    packet[5] = std::uint8_t(id);
    packet[6] = std::uint8_t(seq >> 8);
    packet[7] = std::uint8_t(seq);
    if (size)
        std::memcpy(packet.data() + EchoHeaderSize, data, size);
    return packet;
}

std::vector<std::uint8_t> BuildEchoRequest(std::uint16_t id, std::uint16_t seq, const void *data,
                                           std::size_t size) {
    std::vector<std::uint8_t> packet = BuildEchoHeader(EchoRequestType, id, seq, data, size);
    const std::uint16_t sum = Checksum(packet.data(), packet.size());
    packet[2] = std::uint8_t(sum >> 8);
    packet[3] = std::uint8_t(sum);
    return packet;
}

TInbound ParseRawPacket(const std::uint8_t *packet, std::size_t size) {
    TByteCursor c(packet, size);
    TIpHeader ip;
    if (!ReadIpHeader(c, ip) || ip.Protocol != IcmpProtocol || ip.TotalSize < ip.HeaderSize)
        return {};
    // The ICMP message ends where the IP header says, or where the packet does.
    const std::size_t end = ip.TotalSize < size ? ip.TotalSize : size;
    const std::size_t icmpSize = end - ip.HeaderSize;
    // A raw socket receives before the ICMP layer checks anything.
    if (icmpSize < EchoHeaderSize || Checksum(packet + ip.HeaderSize, icmpSize) != 0)
        return {};
    TByteCursor icmp(packet + ip.HeaderSize, icmpSize);
    std::uint8_t type = 0, code = 0;
    if (!icmp.U8(type) || !icmp.U8(code))
        return {};
    TInbound in = ReadIcmpBody(icmp, type, code, ip.Source);
    in.Ttl = ip.Ttl;
    in.Tos = ip.Tos;
    in.Flags = ip.Flags;
    return in;
}

TInbound ParseEchoDatagram(const std::uint8_t *message, std::size_t size, std::uint32_t from) {
    TByteCursor c(message, size);
    std::uint8_t type = 0, code = 0;
    if (!c.U8(type) || !c.U8(code) || type != TypeEchoReply)
        return {};
    return ReadIcmpBody(c, type, code, from);
}

bool ParseQuotedEcho(const std::uint8_t *payload, std::size_t size, std::uint8_t requestType,
                     std::uint16_t &id, std::uint16_t &seq) {
    TByteCursor c(payload, size);
    std::uint8_t type = 0, code = 0;
    std::uint16_t checksum = 0;
    return c.U8(type) && c.U8(code) && c.U16(checksum) && c.U16(id) && c.U16(seq) && type == requestType;
}

} // namespace qvx::icmp
