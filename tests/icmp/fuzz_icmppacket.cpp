// Fuzz target of the ICMP message readers (raw packets with their IP header,
// datagram-socket messages, the request quoted in an error-queue report).
// Invariants: what a reader hands out lies inside the bytes it was given;
// anything but an echo reply or a report carries nothing; and an echo reply
// made from an echo request of the same bytes reads back as that request.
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
    if (ParseQuotedEcho(data, size, id, seq) && (size < 8 || data[0] != 8))
        Fail("a quoted echo request that is none");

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
