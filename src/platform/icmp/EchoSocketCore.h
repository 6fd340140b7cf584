#pragma once

#include "IcmpApi.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <sys/socket.h>
#include <sys/types.h>
#include <vector>

struct sock_extended_err;

namespace qvx::icmp {

// One received message: the socket's buffer for its bytes, the sender (or,
// from the error queue, the request's destination) and ancillary data.
struct TMessage {
    sockaddr_storage Name{};
    char Control[512];
    iovec Data{};
    msghdr Header{};

    explicit TMessage(std::vector<std::uint8_t> &buffer);
    TMessage(const TMessage &) = delete;
    TMessage &operator=(const TMessage &) = delete;
    ssize_t Receive(int fd, int flags);
};

// How one family opens its echo sockets: the datagram kind first, then the
// raw one; each gets the family's options (error queue, hop limit and class
// of replies, the raw kind's type filter) before it is used.
struct TEchoSocketKind {
    int Family;   // AF_INET or AF_INET6
    int Protocol; // IPPROTO_ICMP or IPPROTO_ICMPV6
    // False with errno set when an option cannot be given.
    std::function<bool(int fd)> SetUpDatagram;
    std::function<bool(int fd)> SetUpRaw;
};

// What both families' echo sockets share: the descriptor, the identifier and
// sequence of their requests, the clock of the request in flight, and the
// wait for its answer. One request at a time.
class TEchoSocketCore {
public:
    virtual ~TEchoSocketCore();
    TEchoSocketCore(const TEchoSocketCore &) = delete;
    TEchoSocketCore &operator=(const TEchoSocketCore &) = delete;

    int Family() const { return m_kind.Family; }
    bool Raw() const { return m_raw; }

protected:
    using TClock = std::chrono::steady_clock;

    struct TOpened {
        int Fd = -1;
        bool Raw = false;
        std::uint16_t Id = 0;
    };
    // The datagram socket where net.ipv4.ping_group_range admits one of the
    // caller's groups (it governs both families), else the raw one; false
    // with `error` the errno to report (EACCES: neither is allowed).
    static bool OpenDescriptor(const TEchoSocketKind &kind, TOpened &opened, int &error);

    TEchoSocketCore(const TEchoSocketKind &kind, const TOpened &opened);

    // Requests go from `source` (null: the system's choice) from now on: a
    // socket is bound once, so another source takes a new socket of the same
    // kind (a datagram one gets a new identifier). False, nothing changed,
    // when it cannot be made (errno says why: EADDRNOTAVAIL, not ours).
    // `renewed` tells a new socket, whose options are to be given again.
    bool BindTo(const sockaddr_storage *source, bool &renewed);
    // How a request ended when no answer was read: the status, whether the
    // request went (its time then counts), and the errno of a refused send.
    struct TEnd {
        bool Answered = false;
        std::uint32_t Status = QVX_ICMP_SUCCESS;
        bool Sent = false;
        int SendError = 0;
    };
    // The course of one request, the same in both families: room for the
    // record (`recordSize`) and the data, the caller's own `refusal` (a
    // status, 0 for none), no IP options, the options applied, leftovers
    // drained; then `send` with the request's sequence (false: errno says
    // why), and the wait until `timeoutMs` after it, `woke` reading what each
    // wake-up brought (its poll events) and returning true once this
    // request's answer was found, which ends the exchange as Answered.
    TEnd Exchange(std::size_t recordSize, std::uint16_t size, std::uint32_t replySize, std::uint32_t refusal,
                  const QvxIcmpOptions *options, const std::function<bool(std::uint16_t seq)> &send,
                  std::uint32_t timeoutMs, const std::function<bool(short revents, std::uint16_t seq)> &woke);
    // The next report on the error queue (IP_RECVERR, IPV6_RECVERR) about
    // request `seq` of this socket: an ICMP report of `origin` whose quoted
    // request is an echo request of `requestType` with our identifier and
    // `seq`, and that `about` (when set) accepts; read into `message`. Null
    // when the queue holds no such report, after at most MaxReadsPerWake reads.
    const sock_extended_err *NextReport(TMessage &message, int level, int type, std::uint8_t origin,
                                        std::uint8_t requestType, std::uint16_t seq,
                                        const std::function<bool(const TMessage &)> &about = {});
    // Reads what waits on the ordinary queue, message by message, until
    // `take` finds this request's answer in one (true) or nothing waits (at
    // most MaxReadsPerWake messages).
    bool ReadEach(const std::function<bool(TMessage &message, std::size_t size)> &take);
    // The family's options of the request (hop limit, class, don't fragment).
    virtual bool ApplyOptions(const QvxIcmpOptions *options) = 0;
    // The time since the request went, in milliseconds and the microseconds beyond.
    void Elapsed(std::uint32_t &ms, std::uint16_t &micros) const;

    int m_fd;
    std::uint16_t m_id;
    std::vector<std::uint8_t> m_buffer;

    // Reads and drops what is waiting: answers to earlier requests are never
    // taken for the next one.
    void Drain();

private:
    const TEchoSocketKind &m_kind;
    bool m_raw;
    bool m_bound = false;
    sockaddr_storage m_source{};
    std::uint16_t m_seq = 0;
    TClock::time_point m_sent;
};

// Packets read per wake-up before the time-out is looked at again, so that a
// flood of foreign ICMP traffic cannot hold a request past its time-out.
inline constexpr int MaxReadsPerWake = 256;

} // namespace qvx::icmp
