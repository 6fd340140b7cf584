#pragma once

#include "EchoSocketCore.h"
#include "Icmp6Packet.h"
#include "IcmpApi.h"

#include <cstdint>
#include <netinet/in.h>

namespace qvx::icmp {

// One ICMPv6 socket that sends echo requests and waits for their answers, one
// request at a time, as TIcmpEchoSocket does for IPv4: the datagram kind gets
// only replies with its own identifier and the reports about its requests on
// the error queue (IPV6_RECVERR); the raw kind, filtered to echo replies and
// error messages, matches identifier, sequence and addresses itself. Both
// leave the ICMPv6 checksum to the kernel, out and in.
class TIcmp6EchoSocket final : public TEchoSocketCore {
public:
    // Null when neither kind can be opened; `error` is then the errno to report.
    static TIcmp6EchoSocket *Open(int &error);

    // Sends one echo request from `source` (null: the system's choice) to
    // `destination` and fills `record` (and the echoed data after it in
    // `reply`); returns 1 for the destination's reply to this request.
    std::uint32_t SendEcho(const sockaddr_in6 *source, const sockaddr_in6 &destination, const void *data,
                           std::uint16_t size, const QvxIcmpOptions *options, std::uint8_t *reply,
                           std::uint32_t replySize, std::uint32_t timeoutMs, QvxIcmp6EchoReply &record);

    // Sends one echo request to a multicast `destination` and collects every
    // host's reply to it until `timeoutMs`, up to `capacity` records; returns
    // how many; `status` the outcome (11010 when nobody answered).
    std::uint32_t SendEchoAll(const sockaddr_in6 *source, const sockaddr_in6 &destination, const void *data,
                              std::uint16_t size, const QvxIcmpOptions *options, QvxIcmp6EchoReply *replies,
                              std::uint32_t capacity, std::uint32_t timeoutMs, std::uint32_t &status);

private:
    // The checks of a request's addresses: 0, or the status that refuses it.
    static std::uint32_t Refusal(const sockaddr_in6 *source, const sockaddr_in6 &destination,
                                 const void *data, std::uint16_t size);
    // A received echo reply to this request, into `record` (without its data).
    static void FillReply(QvxIcmp6EchoReply &record, const sockaddr_in6 &from, const TInbound6 &in,
                          TMessage &message);

    explicit TIcmp6EchoSocket(const TOpened &opened);
    // The socket for requests from `source`: 0, or the status that refuses it.
    std::uint32_t UseSource(const sockaddr_in6 *source);

    bool ApplyOptions(const QvxIcmpOptions *options) override;
    bool Send(const sockaddr_in6 &destination, const std::vector<std::uint8_t> &packet);
    // What a wake-up brought: true once this request's answer was found.
    bool ReadErrorQueue(const sockaddr_in6 &destination, std::uint16_t seq, QvxIcmp6EchoReply &record);
    bool ReadPackets(const sockaddr_in6 &destination, std::uint16_t seq, std::uint8_t *reply,
                     std::uint32_t replySize, QvxIcmp6EchoReply &record);
    void StampTime(QvxIcmp6EchoReply &record) const { Elapsed(record.RoundTripTime, record.Micros); }

    int m_hops = -2; // what the socket was last given (-2: nothing yet)
    int m_class = -2;
    int m_dontFragment = -2;
};

} // namespace qvx::icmp
