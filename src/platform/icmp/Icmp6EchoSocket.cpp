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

bool TIcmp6EchoSocket::Send(const sockaddr_in6 *source, const sockaddr_in6 &destination,
                            const std::vector<std::uint8_t> &packet) {
    sockaddr_in6 to = destination;
    to.sin6_port = 0;
    iovec data{const_cast<std::uint8_t *>(packet.data()), packet.size()};
    msghdr message{};
    message.msg_name = &to;
    message.msg_namelen = sizeof to;
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in6_pktinfo))] = {};
    if (source) {
        // The source address of this request (RFC 3542 6.1).
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr *c = CMSG_FIRSTHDR(&message);
        c->cmsg_level = IPPROTO_IPV6;
        c->cmsg_type = IPV6_PKTINFO;
        c->cmsg_len = CMSG_LEN(sizeof(in6_pktinfo));
        in6_pktinfo info{};
        info.ipi6_addr = source->sin6_addr;
        info.ipi6_ifindex = NeedsScope(source->sin6_addr) ? source->sin6_scope_id : 0;
        std::memcpy(CMSG_DATA(c), &info, sizeof info);
    }
    return ::sendmsg(m_fd, &message, 0) >= 0;
}

std::uint32_t TIcmp6EchoSocket::SendEcho(const sockaddr_in6 *source, const sockaddr_in6 &destination,
                                         const void *data, std::uint16_t size, const QvxIcmpOptions *options,
                                         std::uint8_t *reply, std::uint32_t replySize,
                                         std::uint32_t timeoutMs, QvxIcmp6EchoReply &record) {
    record = QvxIcmp6EchoReply{};
    std::uint32_t refusal = 0;
    if ((size && !data) || destination.sin6_family != AF_INET6 ||
        IN6_IS_ADDR_UNSPECIFIED(&destination.sin6_addr) || (source && source->sin6_family != AF_INET6))
        refusal = QVX_ICMP_BAD_REQUEST;
    else if (IN6_IS_ADDR_V4MAPPED(&destination.sin6_addr) ||
             (NeedsScope(destination.sin6_addr) && destination.sin6_scope_id == 0))
        // An IPv4 address in IPv6 clothes goes through the IPv4 service; a
        // link-scoped one needs its interface.
        refusal = QVX_ICMP_BAD_DESTINATION;
    const auto send = [&](std::uint16_t seq) {
        return Send(source, destination, BuildEcho6Request(m_id, seq, data, size));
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
        std::memcpy(record.Address, &from.sin6_addr, sizeof record.Address);
        record.ScopeId = from.sin6_scope_id;
        record.Status = QVX_ICMP_SUCCESS;
        record.Type = in.Type;
        record.Code = in.Code;
        record.DataSize = std::uint16_t(copied);
        record.Data = RecordSize;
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
        StampTime(record);
        return true;
    });
}

} // namespace qvx::icmp
