// Fuzz target of the ICMP message readers (raw packets with their IP header,
// datagram-socket messages, the request quoted in an error-queue report) and
// of the ICMPv6 message reader.
// Invariants: what a reader hands out lies inside the bytes it was given;
// anything but an echo reply or a report carries nothing; and an echo reply
// made from an echo request of the same bytes reads back as that request.
#include "Icmp6Packet.h"
#include "IcmpPacket.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace qvx::icmp;

namespace {

void Fail(const char *what) {
    std::fprintf(stderr, "invariant: %s\n", what);
    std::abort();
}

void CheckInside(const TInbound &in, const std::uint8_t *data, std::size_t size) {
    if (in.Kind == TInboundKind::Other) {
        if (in.Data != nullptr || in.DataSize != 0)
            Fail("a packet that is no echo reply carries data");
        return;
    }
    if (in.Kind == TInboundKind::Report && in.DataSize != 0)
        Fail("a report carries echo data");
    if (in.DataSize == 0)
        return;
    if (in.Data < data || in.Data + in.DataSize > data + size)
        Fail("the echoed data lies outside the packet");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const TInbound raw = ParseRawPacket(data, size);
    CheckInside(raw, data, size);
    if (raw.Kind == TInboundKind::EchoReply && raw.Type != 0)
        Fail("an echo reply of another type");

    const TInbound datagram = ParseEchoDatagram(data, size, 0xC0000201);
    CheckInside(datagram, data, size);
    if (datagram.Kind == TInboundKind::Report)
        Fail("a datagram socket's message read as a report");
    if (datagram.Kind != TInboundKind::Other && datagram.From != 0xC0000201)
        Fail("the sender given by the socket was not kept");

    std::uint16_t id = 0, seq = 0;
    if (ParseQuotedEcho(data, size, EchoRequestType, id, seq) && (size < 8 || data[0] != 8))
        Fail("a quoted echo request that is none");
    if (ParseQuotedEcho(data, size, Echo6RequestType, id, seq) && (size < 8 || data[0] != 128))
        Fail("a quoted ICMPv6 echo request that is none");

    const TInbound6 six = ParseIcmp6Message(data, size);
    if (six.Kind == TInboundKind::Other && (six.Data != nullptr || six.DataSize != 0))
        Fail("an ICMPv6 message that is no echo reply carries data");
    if (six.Kind == TInboundKind::EchoReply &&
        (six.Type != Icmp6EchoReply || six.Data + six.DataSize != data + size || six.DataSize + 8 != size))
        Fail("an ICMPv6 echo reply's data is not the rest of the message");
    if (six.Kind == TInboundKind::Report && (size < 8 + 40 + 8 || six.DataSize != 0))
        Fail("an ICMPv6 report shorter than its quote");

    // The bytes as the data of a request of ours, answered: the reply reads
    // back with the request's identifier, sequence and data.
    const std::uint16_t wantId = size >= 2 ? std::uint16_t(data[0] << 8 | data[1]) : 0x1234;
    std::vector<std::uint8_t> reply = BuildEchoRequest(wantId, 7, data, size);
    if (Checksum(reply.data(), reply.size()) != 0)
        Fail("a request's checksum does not check");
    reply[0] = 0; // an echo reply, with its checksum made again
    reply[2] = reply[3] = 0;
    const std::uint16_t fixed = Checksum(reply.data(), reply.size());
    reply[2] = std::uint8_t(fixed >> 8);
    reply[3] = std::uint8_t(fixed);
    const TInbound back = ParseEchoDatagram(reply.data(), reply.size(), 1);
    if (back.Kind != TInboundKind::EchoReply || back.Id != wantId || back.Seq != 7 || back.DataSize != size ||
        (size && std::memcmp(back.Data, data, size) != 0))
        Fail("an echo reply to our own request does not read back");
    return 0;
}
