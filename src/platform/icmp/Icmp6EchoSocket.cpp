#include "Icmp6EchoSocket.h"

#include "IcmpStatus.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <linux/errqueue.h>
#include <netinet/icmp6.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qvx::icmp {
namespace {

constexpr std::size_t RecordSize = sizeof(QvxIcmp6EchoReply);

bool SetInt(int fd, int level, int name, int value) {
    return ::setsockopt(fd, level, name, &value, sizeof value) == 0;
}

// The hop limit and traffic class of each reply, as ancillary data.
bool AskForReplyHeader(int fd) {
    return SetInt(fd, IPPROTO_IPV6, IPV6_RECVHOPLIMIT, 1) && SetInt(fd, IPPROTO_IPV6, IPV6_RECVTCLASS, 1);
}

const TEchoSocketKind Kind{
    AF_INET6, IPPROTO_ICMPV6,
    [](int fd) { return SetInt(fd, IPPROTO_IPV6, IPV6_RECVERR, 1) && AskForReplyHeader(fd); },
    [](int fd) {
        // Only echo replies and the error messages that can be about an echo;
        // reports reach a raw socket as ordinary packets.
        icmp6_filter filter{};
        ICMP6_FILTER_SETBLOCKALL(&filter);
        for (int type : {ICMP6_ECHO_REPLY, ICMP6_DST_UNREACH, ICMP6_PACKET_TOO_BIG, ICMP6_TIME_EXCEEDED,
                         ICMP6_PARAM_PROB})
            ICMP6_FILTER_SETPASS(type, &filter);
        return ::setsockopt(fd, IPPROTO_ICMPV6, ICMP6_FILTER, &filter, sizeof filter) == 0 &&
               AskForReplyHeader(fd);
    }};

bool SameAddress(const std::uint8_t *a, const in6_addr &b) {
    return std::memcmp(a, &b, sizeof b) == 0;
}

// Only the destination itself counts; a scoped destination answers on its own link.
bool FromDestination(const sockaddr_in6 &from, const sockaddr_in6 &destination) {
    return IN6_ARE_ADDR_EQUAL(&from.sin6_addr, &destination.sin6_addr) &&
           (destination.sin6_scope_id == 0 || from.sin6_scope_id == destination.sin6_scope_id);
}

// Link-scoped addresses mean nothing without the interface they are on.
bool NeedsScope(const in6_addr &address) {
    return IN6_IS_ADDR_LINKLOCAL(&address) || IN6_IS_ADDR_MC_LINKLOCAL(&address) ||
           IN6_IS_ADDR_MC_NODELOCAL(&address);
}

// The path MTU that the kernel keeps for `destination`, read through a
// datagram socket connected to it (which sends nothing); 0 when unknown.
std::uint32_t PathMtu(const sockaddr_in6 &destination) {
    const int fd = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0)
        return 0;
    sockaddr_in6 to = destination;
    to.sin6_port = htons(9); // discard; no datagram goes out
    int mtu = 0;
    socklen_t length = sizeof mtu;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0 ||
        ::getsockopt(fd, IPPROTO_IPV6, IPV6_MTU, &mtu, &length) != 0)
        mtu = 0;
    ::close(fd);
    return std::uint32_t(std::max(mtu, 0));
}

void FillReport(QvxIcmp6EchoReply &record, const sockaddr_in6 &from, std::uint8_t type, std::uint8_t code,
                std::uint32_t parameter) {
    std::memcpy(record.Address, &from.sin6_addr, sizeof record.Address);
    record.ScopeId = from.sin6_scope_id;
    record.Type = type;
    record.Code = code;
    record.Status = StatusFromReport6(type, code);
    record.Mtu = type == Icmp6PacketTooBig ? parameter : 0;
}

} // namespace

TIcmp6EchoSocket::TIcmp6EchoSocket(const TOpened &opened) : TEchoSocketCore(Kind, opened) {}

std::uint32_t TIcmp6EchoSocket::UseSource(const sockaddr_in6 *source) {
    sockaddr_storage bound{};
    if (source) {
        auto *local = reinterpret_cast<sockaddr_in6 *>(&bound);
        local->sin6_family = AF_INET6;
        local->sin6_addr = source->sin6_addr;
        if (NeedsScope(source->sin6_addr))
            local->sin6_scope_id = source->sin6_scope_id;
    }
    bool renewed = false;
    if (BindTo(source ? &bound : nullptr, renewed)) {
        if (renewed)
            m_hops = m_class = m_dontFragment = -2; // a new socket: its options again
        return 0;
    }
    // Not an address of ours (EADDRNOTAVAIL), or no socket to be had.
    return errno == EADDRNOTAVAIL || errno == EINVAL ? QVX_ICMP_BAD_REQUEST : QVX_ICMP_GENERAL_FAILURE;
}

TIcmp6EchoSocket *TIcmp6EchoSocket::Open(int &error) {
    TOpened opened;
    if (!OpenDescriptor(Kind, opened, error))
        return nullptr;
    return new TIcmp6EchoSocket(opened);
}

bool TIcmp6EchoSocket::ApplyOptions(const QvxIcmpOptions *options) {
    // Hop limit 0 cannot be sent: it stands for the system's default (-1).
    const int hops = options && options->Ttl ? options->Ttl : -1;
    const int trafficClass = options ? options->Tos : 0;
    const int dontFragment = options && (options->Flags & QVX_ICMP_FLAG_DF) ? 1 : 0;
    if (hops != m_hops) {
        if (!SetInt(m_fd, IPPROTO_IPV6, IPV6_UNICAST_HOPS, hops) ||
            !SetInt(m_fd, IPPROTO_IPV6, IPV6_MULTICAST_HOPS, hops))
            return false;
        m_hops = hops;
    }
    if (trafficClass != m_class) {
        if (!SetInt(m_fd, IPPROTO_IPV6, IPV6_TCLASS, trafficClass))
            return false;
        m_class = trafficClass;
    }
    if (dontFragment != m_dontFragment) {
        if (!SetInt(m_fd, IPPROTO_IPV6, IPV6_DONTFRAG, dontFragment))
            return false;
        m_dontFragment = dontFragment;
    }
    return true;
}

bool TIcmp6EchoSocket::Send(const sockaddr_in6 &destination, const std::vector<std::uint8_t> &packet) {
    sockaddr_in6 to = destination;
    to.sin6_port = 0;
    return ::sendto(m_fd, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr *>(&to),
                    sizeof to) >= 0;
}

std::uint32_t TIcmp6EchoSocket::SendEcho(const sockaddr_in6 *source, const sockaddr_in6 &destination,
                                         const void *data, std::uint16_t size, const QvxIcmpOptions *options,
                                         std::uint8_t *reply, std::uint32_t replySize,
                                         std::uint32_t timeoutMs, QvxIcmp6EchoReply &record) {
    record = QvxIcmp6EchoReply{};
    std::uint32_t refusal = Refusal(source, destination, data, size);
    if (refusal == 0)
        refusal = UseSource(source);
    const auto send = [&](std::uint16_t seq) {
        return Send(destination, BuildEcho6Request(m_id, seq, data, size));
    };
    const TEnd end =
        Exchange(RecordSize, size, replySize, refusal, options, send, timeoutMs,
                 [&](short revents, std::uint16_t seq) {
                     if ((revents & POLLERR) && ReadErrorQueue(destination, seq, record))
                         return true;
                     return (revents & POLLIN) && ReadPackets(destination, seq, reply, replySize, record);
                 });
    if (end.Answered)
        return record.Status == QVX_ICMP_SUCCESS ? 1 : 0;
    record = QvxIcmp6EchoReply{};
    record.Status = end.Status;
    if (end.SendError == EMSGSIZE)
        record.Mtu = PathMtu(destination);
    if (end.Sent)
        StampTime(record);
    return 0;
}

std::uint32_t TIcmp6EchoSocket::Refusal(const sockaddr_in6 *source, const sockaddr_in6 &destination,
                                        const void *data, std::uint16_t size) {
    if ((size && !data) || destination.sin6_family != AF_INET6 ||
        IN6_IS_ADDR_UNSPECIFIED(&destination.sin6_addr) || (source && source->sin6_family != AF_INET6))
        return QVX_ICMP_BAD_REQUEST;
    // An IPv4 address in IPv6 clothes goes through the IPv4 service; a
    // link-scoped one needs its interface.
    if (IN6_IS_ADDR_V4MAPPED(&destination.sin6_addr) ||
        (NeedsScope(destination.sin6_addr) && destination.sin6_scope_id == 0))
        return QVX_ICMP_BAD_DESTINATION;
    return 0;
}

void TIcmp6EchoSocket::FillReply(QvxIcmp6EchoReply &record, const sockaddr_in6 &from, const TInbound6 &in,
                                 TMessage &message) {
    std::memcpy(record.Address, &from.sin6_addr, sizeof record.Address);
    record.ScopeId = from.sin6_scope_id;
    record.Status = QVX_ICMP_SUCCESS;
    record.Type = in.Type;
    record.Code = in.Code;
    record.DataSize = std::uint16_t(std::min<std::size_t>(in.DataSize, 0xFFFF));
    for (cmsghdr *c = CMSG_FIRSTHDR(&message.Header); c; c = CMSG_NXTHDR(&message.Header, c)) {
        int value = 0;
        if (c->cmsg_level != IPPROTO_IPV6 || c->cmsg_len < CMSG_LEN(sizeof value))
            continue;
        std::memcpy(&value, CMSG_DATA(c), sizeof value);
        if (c->cmsg_type == IPV6_HOPLIMIT)
            record.HopLimit = std::uint8_t(value);
        else if (c->cmsg_type == IPV6_TCLASS)
            record.TrafficClass = std::uint8_t(value);
    }
}

std::uint32_t TIcmp6EchoSocket::SendEchoAll(const sockaddr_in6 *source, const sockaddr_in6 &destination,
                                            const void *data, std::uint16_t size,
                                            const QvxIcmpOptions *options, QvxIcmp6EchoReply *replies,
                                            std::uint32_t capacity, std::uint32_t timeoutMs,
                                            std::uint32_t &status) {
    std::uint32_t count = 0;
    std::uint32_t refusal = capacity == 0 ? QVX_ICMP_BUF_TOO_SMALL : Refusal(source, destination, data, size);
    if (refusal == 0)
        refusal = UseSource(source);
    const auto send = [&](std::uint16_t seq) {
        return Send(destination, BuildEcho6Request(m_id, seq, data, size));
    };
    // Every reply is kept, none ends the wait: who answers is known only at its end.
    const TEnd end = Exchange(
        0, size, ~std::uint32_t(0), refusal, options, send, timeoutMs, [&](short revents, std::uint16_t seq) {
            if (revents & POLLIN)
                ReadEach([&](TMessage &message, std::size_t got) {
                    const TInbound6 in = ParseIcmp6Message(m_buffer.data(), got);
                    const auto &from = *reinterpret_cast<const sockaddr_in6 *>(&message.Name);
                    if (in.Kind != TInboundKind::EchoReply || in.Id != m_id || in.Seq != seq ||
                        from.sin6_family != AF_INET6 || count >= capacity)
                        return false;
                    QvxIcmp6EchoReply &record = replies[count++];
                    record = QvxIcmp6EchoReply{};
                    FillReply(record, from, in, message);
                    StampTime(record);
                    return false;
                });
            else if (revents & POLLERR)
                Drain(); // reports about the request tell nothing of who is there
            return false;
        });
    status = count > 0 && end.Status == QVX_ICMP_TIMED_OUT ? QVX_ICMP_SUCCESS : end.Status;
    return count;
}

bool TIcmp6EchoSocket::ReadErrorQueue(const sockaddr_in6 &destination, std::uint16_t seq,
                                      QvxIcmp6EchoReply &record) {
    TMessage message(m_buffer);
    // The queue also names the destination of the request a report is about.
    const sock_extended_err *report =
        NextReport(message, IPPROTO_IPV6, IPV6_RECVERR, SO_EE_ORIGIN_ICMP6, Echo6RequestType, seq,
                   [&](const TMessage &m) {
                       return IN6_ARE_ADDR_EQUAL(&reinterpret_cast<const sockaddr_in6 *>(&m.Name)->sin6_addr,
                                                 &destination.sin6_addr);
                   });
    if (!report)
        return false;
    const auto *offender = reinterpret_cast<const sockaddr_in6 *>(SO_EE_OFFENDER(report));
    sockaddr_in6 from{};
    if (offender->sin6_family == AF_INET6)
        from = *offender;
    FillReport(record, from, report->ee_type, report->ee_code, report->ee_info);
    StampTime(record);
    return true;
}

bool TIcmp6EchoSocket::ReadPackets(const sockaddr_in6 &destination, std::uint16_t seq, std::uint8_t *reply,
                                   std::uint32_t replySize, QvxIcmp6EchoReply &record) {
    return ReadEach([&](TMessage &message, std::size_t got) {
        const TInbound6 in = ParseIcmp6Message(m_buffer.data(), got);
        if (in.Kind == TInboundKind::Other || in.Id != m_id || in.Seq != seq)
            return false; // someone else's, or about an earlier request of ours
        const auto &from = *reinterpret_cast<const sockaddr_in6 *>(&message.Name);
        if (from.sin6_family != AF_INET6)
            return false;
        if (in.Kind == TInboundKind::Report) {
            if (!SameAddress(in.QuotedDestination, destination.sin6_addr))
                return false;
            FillReport(record, from, in.Type, in.Code, in.Parameter);
            StampTime(record);
            return true;
        }
        if (!FromDestination(from, destination))
            return false; // only the destination's own reply counts
        const std::size_t room = replySize - RecordSize;
        const std::size_t copied = std::min<std::size_t>({in.DataSize, room, 0xFFFF});
        if (copied)
            std::memcpy(reply + RecordSize, in.Data, copied);
        FillReply(record, from, in, message);
        record.DataSize = std::uint16_t(copied);
        record.Data = RecordSize;
        StampTime(record);
        return true;
    });
}

} // namespace qvx::icmp
