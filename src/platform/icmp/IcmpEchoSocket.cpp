#include "IcmpEchoSocket.h"

#include "IcmpStatus.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <climits>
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
// The largest IPv4 datagram, header included.
constexpr std::size_t MaxPacket = 65535;
// Packets read per wake-up before the time-out is looked at again, so that a
// flood of foreign ICMP traffic cannot hold a request past its time-out.
constexpr int MaxReadsPerWake = 256;
// Leftovers dropped before a request, at most.
constexpr int MaxDrain = 4096;

// One received message: the socket's buffer for its bytes, the sender (or,
// from the error queue, the request's destination) and ancillary data.
struct TMessage {
    sockaddr_in Name{};
    char Control[512];
    iovec Data{};
    msghdr Header{};

    explicit TMessage(std::vector<std::uint8_t> &buffer) {
        Data.iov_base = buffer.data();
        Data.iov_len = buffer.size();
        Header.msg_name = &Name;
        Header.msg_namelen = sizeof Name;
        Header.msg_iov = &Data;
        Header.msg_iovlen = 1;
        Header.msg_control = Control;
        Header.msg_controllen = sizeof Control;
    }
    TMessage(const TMessage &) = delete;
    TMessage &operator=(const TMessage &) = delete;
    ssize_t Receive(int fd, int flags) { return ::recvmsg(fd, &Header, flags | MSG_DONTWAIT); }
};

bool IsPermissionError(int err) {
    return err == EACCES || err == EPERM;
}

// Identifiers of raw sockets: distinct for every socket this process opens
// (an odd step walks all 65536 values), and unlike another process's.
std::uint16_t NextRawIdentifier() {
    static std::atomic<std::uint32_t> counter{0};
    return std::uint16_t(std::uint32_t(getpid()) + 0x9E37u * counter.fetch_add(1));
}

} // namespace

TIcmpEchoSocket *TIcmpEchoSocket::Open(int &error) {
    const int on = 1;
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    int datagramError = fd < 0 ? errno : 0;
    if (fd >= 0) {
        // Binding to port 0 makes the kernel pick the socket's echo identifier now.
        sockaddr_in local{};
        local.sin_family = AF_INET;
        socklen_t length = sizeof local;
        if (::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &length) == 0 &&
            ::setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on) == 0 &&
            ::setsockopt(fd, IPPROTO_IP, IP_RECVTTL, &on, sizeof on) == 0 &&
            ::setsockopt(fd, IPPROTO_IP, IP_RECVTOS, &on, sizeof on) == 0)
            return new TIcmpEchoSocket(fd, false, ntohs(local.sin_port));
        datagramError = errno;
        ::close(fd);
    }
    fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) {
        const int rawError = errno;
        if (!IsPermissionError(rawError))
            error = rawError;
        else if (datagramError != 0 && !IsPermissionError(datagramError))
            error = datagramError;
        else
            error = EACCES; // neither kind is allowed to this process
        return nullptr;
    }
    // Only echo replies and the error messages that can be about an echo;
    // reports reach a raw socket as ordinary packets.
    icmp_filter filter{};
    filter.data = ~((1u << ICMP_ECHOREPLY) | (1u << ICMP_DEST_UNREACH) | (1u << ICMP_SOURCE_QUENCH) |
                    (1u << ICMP_TIME_EXCEEDED) | (1u << ICMP_PARAMETERPROB));
    if (::setsockopt(fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter) != 0) {
        error = errno;
        ::close(fd);
        return nullptr;
    }
    return new TIcmpEchoSocket(fd, true, NextRawIdentifier());
}

TIcmpEchoSocket::TIcmpEchoSocket(int fd, bool raw, std::uint16_t id)
    : m_fd(fd), m_raw(raw), m_id(id), m_buffer(MaxPacket + 1) {}

TIcmpEchoSocket::~TIcmpEchoSocket() {
    ::close(m_fd);
}

void TIcmpEchoSocket::StampTime(QvxIcmpEchoReply &record) const {
    const long long micros =
        std::chrono::duration_cast<std::chrono::microseconds>(TClock::now() - m_sent).count();
    record.RoundTripTime = std::uint32_t(std::min<long long>(micros / 1000, UINT32_MAX));
    record.Detail = std::uint16_t((record.Detail & ~0x3FFu) | std::uint32_t(micros % 1000));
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

void TIcmpEchoSocket::Drain() {
    for (int i = 0; i < MaxDrain; ++i) {
        if (::recv(m_fd, m_buffer.data(), m_buffer.size(), MSG_DONTWAIT) < 0 &&
            (errno == EAGAIN || errno == EWOULDBLOCK))
            break; // another error was a pending report, now consumed
    }
    if (m_raw)
        return;
    for (int i = 0; i < MaxDrain; ++i) {
        TMessage message(m_buffer);
        if (message.Receive(m_fd, MSG_ERRQUEUE) < 0)
            break;
    }
}

std::uint32_t TIcmpEchoSocket::SendEcho(std::uint32_t destination, const void *data, std::uint16_t size,
                                        const QvxIcmpOptions *options, std::uint8_t *reply,
                                        std::uint32_t replySize, std::uint32_t timeoutMs,
                                        QvxIcmpEchoReply &record) {
    record = QvxIcmpEchoReply{};
    if (replySize < RecordSize + size) {
        record.Status = QVX_ICMP_BUF_TOO_SMALL;
        return 0;
    }
    if ((size && !data) || destination == 0) {
        record.Status = QVX_ICMP_BAD_REQUEST;
        return 0;
    }
    if (options && options->OptionsSize) {
        record.Status = QVX_ICMP_BAD_OPTION; // IP options are not sent
        return 0;
    }
    if (!ApplyOptions(options)) {
        record.Status = QVX_ICMP_GENERAL_FAILURE;
        return 0;
    }
    Drain();
    const std::uint16_t seq = ++m_seq;
    const std::vector<std::uint8_t> packet = BuildEchoRequest(m_id, seq, data, size);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = destination;
    m_sent = TClock::now();
    if (::sendto(m_fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to) < 0) {
        const int err = errno;
        Drain(); // the local error may also have been queued
        record.Status = StatusFromSendError(err);
        StampTime(record);
        return 0;
    }
    const auto deadline = m_sent + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - TClock::now()).count();
        if (left <= 0)
            break;
        pollfd p{m_fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(std::min<long long>(left, INT_MAX)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0) {
            record.Status = QVX_ICMP_GENERAL_FAILURE;
            StampTime(record);
            return 0;
        }
        if (ready == 0)
            break;
        if ((p.revents & POLLERR) && ReadErrorQueue(seq, record))
            return 0;
        if (p.revents & POLLIN) {
            if (ReadPackets(destination, seq, reply, replySize, record))
                return record.Status == QVX_ICMP_SUCCESS ? 1 : 0;
        }
    }
    record = QvxIcmpEchoReply{};
    record.Status = QVX_ICMP_TIMED_OUT;
    StampTime(record);
    return 0;
}

bool TIcmpEchoSocket::ReadErrorQueue(std::uint16_t seq, QvxIcmpEchoReply &record) {
    for (int i = 0; i < MaxReadsPerWake; ++i) {
        TMessage message(m_buffer);
        const ssize_t got = message.Receive(m_fd, MSG_ERRQUEUE);
        if (got < 0)
            return false;
        const sock_extended_err *report = nullptr;
        for (cmsghdr *c = CMSG_FIRSTHDR(&message.Header); c; c = CMSG_NXTHDR(&message.Header, c))
            if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_RECVERR)
                report = reinterpret_cast<const sock_extended_err *>(CMSG_DATA(c));
        // Local errors belong to a send that has already failed.
        if (!report || report->ee_origin != SO_EE_ORIGIN_ICMP)
            continue;
        std::uint16_t id = 0, quotedSeq = 0;
        if (!ParseQuotedEcho(m_buffer.data(), std::size_t(got), id, quotedSeq) || id != m_id ||
            quotedSeq != seq)
            continue; // about an earlier request
        const auto *offender = reinterpret_cast<const sockaddr_in *>(SO_EE_OFFENDER(report));
        record.Address = offender->sin_family == AF_INET ? offender->sin_addr.s_addr : 0;
        record.Status = StatusFromReport(report->ee_type, report->ee_code);
        record.Detail = std::uint16_t((report->ee_code & 0xFu) << 10);
        StampTime(record);
        return true;
    }
    return false;
}

bool TIcmpEchoSocket::ReadPackets(std::uint32_t destination, std::uint16_t seq, std::uint8_t *reply,
                                  std::uint32_t replySize, QvxIcmpEchoReply &record) {
    for (int i = 0; i < MaxReadsPerWake; ++i) {
        TMessage message(m_buffer);
        const ssize_t got = message.Receive(m_fd, 0);
        if (got < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return false;
            continue; // a pending report's error, consumed by this call
        }
        TInbound in;
        if (m_raw) {
            in = ParseRawPacket(m_buffer.data(), std::size_t(got));
        } else {
            in = ParseEchoDatagram(m_buffer.data(), std::size_t(got), ntohl(message.Name.sin_addr.s_addr));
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
        if (TakeInbound(in, destination, seq, reply, replySize, record))
            return true;
    }
    return false;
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
