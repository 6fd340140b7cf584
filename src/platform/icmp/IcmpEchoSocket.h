#pragma once

#include "EchoSocketCore.h"
#include "IcmpApi.h"
#include "IcmpPacket.h"

#include <cstdint>

namespace qvx::icmp {

// One IPv4 ICMP socket that sends echo requests and waits for their answers,
// one request at a time. The datagram kind ("ping socket") needs a group
// inside net.ipv4.ping_group_range; the kernel gives it an identifier of its
// own, delivers it only replies with that identifier, and queues reports about
// its requests on the error queue (IP_RECVERR). The raw kind needs CAP_NET_RAW
// and sees every ICMP packet of the host, so it matches identifier, sequence
// and addresses itself.
class TIcmpEchoSocket final : public TEchoSocketCore {
public:
    // Null when neither kind can be opened; `error` is then the errno to report.
    static TIcmpEchoSocket *Open(int &error);

    // Sends one echo request and fills `record` (and the echoed data after it
    // in `reply`); returns 1 for the destination's reply to this request.
    std::uint32_t SendEcho(std::uint32_t destination, const void *data, std::uint16_t size,
                           const QvxIcmpOptions *options, std::uint8_t *reply, std::uint32_t replySize,
                           std::uint32_t timeoutMs, QvxIcmpEchoReply &record);

private:
    explicit TIcmpEchoSocket(const TOpened &opened);

    bool ApplyOptions(const QvxIcmpOptions *options) override;
    // What a wake-up brought: true once this request's answer was found.
    bool ReadErrorQueue(std::uint16_t seq, QvxIcmpEchoReply &record);
    bool ReadPackets(std::uint32_t destination, std::uint16_t seq, std::uint8_t *reply,
                     std::uint32_t replySize, QvxIcmpEchoReply &record);
    // Matches one received packet against the request in flight.
    bool TakeInbound(const TInbound &in, std::uint32_t destination, std::uint16_t seq, std::uint8_t *reply,
                     std::uint32_t replySize, QvxIcmpEchoReply &record);
    // The time since the request went, in the record's milliseconds and microseconds.
    void StampTime(QvxIcmpEchoReply &record) const;

    int m_ttl = -2; // what the socket was last given (-2: nothing yet)
    int m_tos = -2;
    int m_pmtu = -2;
};

} // namespace qvx::icmp
