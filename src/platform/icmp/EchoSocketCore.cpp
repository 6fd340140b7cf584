#include "EchoSocketCore.h"

#include "IcmpPacket.h"
#include "IcmpStatus.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

namespace qvx::icmp {
namespace {

// The largest datagram of either family, header included.
constexpr std::size_t MaxPacket = 65535;
// Leftovers dropped before a request, at most.
constexpr int MaxDrain = 4096;

bool IsPermissionError(int err) {
    return err == EACCES || err == EPERM;
}

// Identifiers of raw sockets: distinct for every socket this process opens
// (an odd step walks all 65536 values), and unlike another process's.
std::uint16_t NextRawIdentifier() {
    static std::atomic<std::uint32_t> counter{0};
    return std::uint16_t(std::uint32_t(getpid()) + 0x9E37u * counter.fetch_add(1));
}

// The identifier the kernel gave a datagram socket bound to `source` (the
// wildcard address when null): its port.
bool BoundIdentifier(int fd, int family, std::uint16_t &id, const sockaddr_storage *source = nullptr) {
    sockaddr_storage local{};
    if (source)
        local = *source;
    local.ss_family = sa_family_t(family);
    const socklen_t size = family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    socklen_t length = size;
    // Binding to port 0 makes the kernel pick the socket's echo identifier now.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&local), size) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &length) != 0)
        return false;
    id = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6 *>(&local)->sin6_port
                                  : reinterpret_cast<sockaddr_in *>(&local)->sin_port);
    return true;
}

} // namespace

TMessage::TMessage(std::vector<std::uint8_t> &buffer) {
    Data.iov_base = buffer.data();
    Data.iov_len = buffer.size();
    Header.msg_name = &Name;
    Header.msg_namelen = sizeof Name;
    Header.msg_iov = &Data;
    Header.msg_iovlen = 1;
    Header.msg_control = Control;
    Header.msg_controllen = sizeof Control;
}

ssize_t TMessage::Receive(int fd, int flags) {
    return ::recvmsg(fd, &Header, flags | MSG_DONTWAIT);
}

bool TEchoSocketCore::OpenDescriptor(const TEchoSocketKind &kind, TOpened &opened, int &error) {
    int fd = ::socket(kind.Family, SOCK_DGRAM | SOCK_CLOEXEC, kind.Protocol);
    int datagramError = fd < 0 ? errno : 0;
    if (fd >= 0) {
        std::uint16_t id = 0;
        if (BoundIdentifier(fd, kind.Family, id) && kind.SetUpDatagram(fd)) {
            opened = {fd, false, id};
            return true;
        }
        datagramError = errno;
        ::close(fd);
    }
    fd = ::socket(kind.Family, SOCK_RAW | SOCK_CLOEXEC, kind.Protocol);
    if (fd < 0) {
        const int rawError = errno;
        if (!IsPermissionError(rawError))
            error = rawError;
        else if (datagramError != 0 && !IsPermissionError(datagramError))
            error = datagramError;
        else
            error = EACCES; // neither kind is allowed to this process
        return false;
    }
    if (!kind.SetUpRaw(fd)) {
        error = errno;
        ::close(fd);
        return false;
    }
    opened = {fd, true, NextRawIdentifier()};
    return true;
}

TEchoSocketCore::TEchoSocketCore(const TEchoSocketKind &kind, const TOpened &opened)
    : m_fd(opened.Fd), m_id(opened.Id), m_buffer(MaxPacket + 1), m_kind(kind), m_raw(opened.Raw) {}

bool TEchoSocketCore::BindTo(const sockaddr_storage *source, bool &renewed) {
    renewed = false;
    const bool same = source ? m_bound && std::memcmp(&m_source, source, sizeof m_source) == 0 : !m_bound;
    if (same)
        return true;
    // A socket is bound once: the request goes from a new one, of the same kind.
    const int fd = ::socket(m_kind.Family, (m_raw ? SOCK_RAW : SOCK_DGRAM) | SOCK_CLOEXEC, m_kind.Protocol);
    if (fd < 0)
        return false;
    std::uint16_t id = m_id;
    const socklen_t size = m_kind.Family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    const bool bound = m_raw ? !source || ::bind(fd, reinterpret_cast<const sockaddr *>(source), size) == 0
                             : BoundIdentifier(fd, m_kind.Family, id, source);
    if (!bound || !(m_raw ? m_kind.SetUpRaw(fd) : m_kind.SetUpDatagram(fd))) {
        ::close(fd);
        return false;
    }
    ::close(m_fd);
    m_fd = fd;
    m_id = id;
    m_bound = source != nullptr;
    m_source = source ? *source : sockaddr_storage{};
    renewed = true;
    return true;
}

TEchoSocketCore::~TEchoSocketCore() {
    ::close(m_fd);
}

void TEchoSocketCore::Elapsed(std::uint32_t &ms, std::uint16_t &micros) const {
    const long long elapsed =
        std::chrono::duration_cast<std::chrono::microseconds>(TClock::now() - m_sent).count();
    ms = std::uint32_t(std::min<long long>(elapsed / 1000, UINT32_MAX));
    micros = std::uint16_t(elapsed % 1000);
}

void TEchoSocketCore::Drain() {
    for (int i = 0; i < MaxDrain; ++i) {
        if (::recv(m_fd, m_buffer.data(), m_buffer.size(), MSG_DONTWAIT) < 0 &&
            (errno == EAGAIN || errno == EWOULDBLOCK))
            break; // another error was a pending report, now consumed
    }
    for (int i = 0; i < MaxDrain; ++i) {
        TMessage message(m_buffer);
        if (message.Receive(m_fd, MSG_ERRQUEUE) < 0)
            break;
    }
}

const sock_extended_err *TEchoSocketCore::NextReport(TMessage &message, int level, int type,
                                                     std::uint8_t origin, std::uint8_t requestType,
                                                     std::uint16_t seq,
                                                     const std::function<bool(const TMessage &)> &about) {
    for (int i = 0; i < MaxReadsPerWake; ++i) {
        const ssize_t got = message.Receive(m_fd, MSG_ERRQUEUE);
        if (got < 0)
            return nullptr;
        const sock_extended_err *report = nullptr;
        for (cmsghdr *c = CMSG_FIRSTHDR(&message.Header); c; c = CMSG_NXTHDR(&message.Header, c))
            if (c->cmsg_level == level && c->cmsg_type == type)
                report = reinterpret_cast<const sock_extended_err *>(CMSG_DATA(c));
        // Local errors belong to a send that has already failed.
        if (!report || report->ee_origin != origin)
            continue;
        std::uint16_t id = 0, quotedSeq = 0;
        if (ParseQuotedEcho(m_buffer.data(), std::size_t(got), requestType, id, quotedSeq) && id == m_id &&
            quotedSeq == seq && (!about || about(message)))
            return report;
        // Else about an earlier request.
    }
    return nullptr;
}

bool TEchoSocketCore::ReadEach(const std::function<bool(TMessage &, std::size_t)> &take) {
    for (int i = 0; i < MaxReadsPerWake; ++i) {
        TMessage message(m_buffer);
        const ssize_t got = message.Receive(m_fd, 0);
        if (got < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return false;
            continue; // a pending report's error, consumed by this call
        }
        if (take(message, std::size_t(got)))
            return true;
    }
    return false;
}

TEchoSocketCore::TEnd TEchoSocketCore::Exchange(std::size_t recordSize, std::uint16_t size,
                                                std::uint32_t replySize, std::uint32_t refusal,
                                                const QvxIcmpOptions *options,
                                                const std::function<bool(std::uint16_t)> &send,
                                                std::uint32_t timeoutMs,
                                                const std::function<bool(short, std::uint16_t)> &woke) {
    if (replySize < recordSize + size)
        return {false, QVX_ICMP_BUF_TOO_SMALL};
    if (refusal != 0)
        return {false, refusal};
    if (options && options->OptionsSize)
        return {false, QVX_ICMP_BAD_OPTION}; // IP options (extension headers) are not sent
    if (!ApplyOptions(options))
        return {false, QVX_ICMP_GENERAL_FAILURE};
    Drain();
    const std::uint16_t seq = ++m_seq;
    m_sent = TClock::now();
    if (!send(seq)) {
        const int err = errno;
        Drain(); // the local error may also have been queued
        return {false, StatusFromSendError(err), true, err};
    }
    const auto deadline = m_sent + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - TClock::now()).count();
        if (left <= 0)
            return {false, QVX_ICMP_TIMED_OUT, true};
        pollfd p{m_fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(std::min<long long>(left, INT_MAX)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return {false, QVX_ICMP_GENERAL_FAILURE, true};
        if (ready == 0)
            return {false, QVX_ICMP_TIMED_OUT, true};
        if (woke(p.revents, seq))
            return {true, QVX_ICMP_SUCCESS, true};
    }
}

} // namespace qvx::icmp
