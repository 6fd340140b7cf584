#include "IcmpEchoSocket.h"

#include "IcmpStatus.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/errqueue.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qvx::icmp {
namespace {

constexpr std::size_t RecordSize = sizeof(QvxIcmpEchoReply);

const TEchoSocketKind Kind{AF_INET, IPPROTO_ICMP,
                           [](int fd) {
                               const int on = 1;
                               return ::setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on) == 0 &&
                                      ::setsockopt(fd, IPPROTO_IP, IP_RECVTTL, &on, sizeof on) == 0 &&
                                      ::setsockopt(fd, IPPROTO_IP, IP_RECVTOS, &on, sizeof on) == 0;
                           },
                           [](int fd) {
                               // Only echo replies and the error messages that can be about an echo;
                               // reports reach a raw socket as ordinary packets.
                               icmp_filter filter{};
                               filter.data = ~((1u << ICMP_ECHOREPLY) | (1u << ICMP_DEST_UNREACH) |
                                               (1u << ICMP_SOURCE_QUENCH) | (1u << ICMP_TIME_EXCEEDED) |
                                               (1u << ICMP_PARAMETERPROB));
                               return ::setsockopt(fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter) == 0;
                           }};

} // namespace

TIcmpEchoSocket::TIcmpEchoSocket(const TOpened &opened) : TEchoSocketCore(Kind, opened) {}

TIcmpEchoSocket *TIcmpEchoSocket::Open(int &error) {
    TOpened opened;
    if (!OpenDescriptor(Kind, opened, error))
        return nullptr;
    return new TIcmpEchoSocket(opened);
}

void TIcmpEchoSocket::StampTime(QvxIcmpEchoReply &record) const {
    std::uint16_t micros = 0;
    Elapsed(record.RoundTripTime, micros);
    record.Detail = std::uint16_t((record.Detail & ~0x3FFu) | micros);
}

bool TIcmpEchoSocket::ApplyOptions(const QvxIcmpOptions *options) {
    // TTL 0 cannot be sent: it stands for the system's default (-1).
    const int ttl = options && options->Ttl ? options->Ttl : -1;
    const int tos = options ? options->Tos : 0;
    const int pmtu = options && (options->Flags & QVX_ICMP_FLAG_DF) ? IP_PMTUDISC_DO : IP_PMTUDISC_DONT;
    if (ttl != m_ttl) {
        if (::setsockopt(m_fd, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl) != 0)
            return false;
        m_ttl = ttl;
    }
    if (tos != m_tos) {
        if (::setsockopt(m_fd, IPPROTO_IP, IP_TOS, &tos, sizeof tos) != 0)
            return false;
        m_tos = tos;
    }
    if (pmtu != m_pmtu) {
        if (::setsockopt(m_fd, IPPROTO_IP, IP_MTU_DISCOVER, &pmtu, sizeof pmtu) != 0)
            return false;
        m_pmtu = pmtu;
    }
    return true;
}

std::uint32_t TIcmpEchoSocket::SendEcho(std::uint32_t destination, const void *data, std::uint16_t size,
                                        const QvxIcmpOptions *options, std::uint8_t *reply,
                                        std::uint32_t replySize, std::uint32_t timeoutMs,
                                        QvxIcmpEchoReply &record) {
    record = QvxIcmpEchoReply{};
    const std::uint32_t refusal = (size && !data) || destination == 0 ? QVX_ICMP_BAD_REQUEST : 0;
    const auto send = [&](std::uint16_t seq) {
        const std::vector<std::uint8_t> packet = BuildEchoRequest(m_id, seq, data, size);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = destination;
        return ::sendto(m_fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr *>(&to),
                        sizeof to) >= 0;
    };
    const TEnd end =
        Exchange(RecordSize, size, replySize, refusal, options, send, timeoutMs,
                 [&](short revents, std::uint16_t seq) {
                     if ((revents & POLLERR) && ReadErrorQueue(seq, record))
                         return true;
                     return (revents & POLLIN) && ReadPackets(destination, seq, reply, replySize, record);
                 });
    if (end.Answered)
        return record.Status == QVX_ICMP_SUCCESS ? 1 : 0;
    record = QvxIcmpEchoReply{};
    record.Status = end.Status;
    if (end.Sent)
        StampTime(record);
    return 0;
}

bool TIcmpEchoSocket::ReadErrorQueue(std::uint16_t seq, QvxIcmpEchoReply &record) {
    TMessage message(m_buffer);
    const sock_extended_err *report =
        NextReport(message, IPPROTO_IP, IP_RECVERR, SO_EE_ORIGIN_ICMP, EchoRequestType, seq);
    if (!report)
        return false;
    const auto *offender = reinterpret_cast<const sockaddr_in *>(SO_EE_OFFENDER(report));
    record.Address = offender->sin_family == AF_INET ? offender->sin_addr.s_addr : 0;
    record.Status = StatusFromReport(report->ee_type, report->ee_code);
    record.Detail = std::uint16_t((report->ee_code & 0xFu) << 10);
    StampTime(record);
    return true;
}

bool TIcmpEchoSocket::ReadPackets(std::uint32_t destination, std::uint16_t seq, std::uint8_t *reply,
                                  std::uint32_t replySize, QvxIcmpEchoReply &record) {
    return ReadEach([&](TMessage &message, std::size_t got) {
        TInbound in;
        if (Raw()) {
            in = ParseRawPacket(m_buffer.data(), got);
        } else {
            in = ParseEchoDatagram(
                m_buffer.data(), got,
                ntohl(reinterpret_cast<const sockaddr_in *>(&message.Name)->sin_addr.s_addr));
            for (cmsghdr *c = CMSG_FIRSTHDR(&message.Header); c; c = CMSG_NXTHDR(&message.Header, c)) {
                if (c->cmsg_level != IPPROTO_IP)
                    continue;
                if (c->cmsg_type == IP_TTL) {
                    int ttl = 0;
                    std::memcpy(&ttl, CMSG_DATA(c), sizeof ttl);
                    in.Ttl = std::uint8_t(ttl);
                } else if (c->cmsg_type == IP_TOS) {
                    in.Tos = *CMSG_DATA(c);
                }
            }
        }
        return TakeInbound(in, destination, seq, reply, replySize, record);
    });
}

bool TIcmpEchoSocket::TakeInbound(const TInbound &in, std::uint32_t destination, std::uint16_t seq,
                                  std::uint8_t *reply, std::uint32_t replySize, QvxIcmpEchoReply &record) {
    if (in.Kind == TInboundKind::Other || in.Id != m_id || in.Seq != seq)
        return false; // someone else's, or about an earlier request of ours
    if (in.Kind == TInboundKind::EchoReply) {
        if (in.From != ntohl(destination))
            return false; // only the destination's own reply counts
        const std::size_t room = replySize - RecordSize;
        const std::size_t copied = std::min<std::size_t>({in.DataSize, room, 0xFFFF});
        if (copied)
            std::memcpy(reply + RecordSize, in.Data, copied);
        record.Address = destination;
        record.Status = QVX_ICMP_SUCCESS;
        record.DataSize = std::uint16_t(copied);
        record.Data = RecordSize;
        record.Options.Ttl = in.Ttl;
        record.Options.Tos = in.Tos;
        record.Options.Flags = in.Flags;
    } else {
        if (in.QuotedDestination != ntohl(destination))
            return false;
        record.Address = htonl(in.From);
        record.Status = StatusFromReport(in.Type, in.Code);
        record.Detail = std::uint16_t((in.Code & 0xFu) << 10);
    }
    StampTime(record);
    return true;
}

} // namespace qvx::icmp
