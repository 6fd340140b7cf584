#pragma once

// The ICMP echo service of the program: a shared library with three C entry
// points that the ICMP engine binds at run time by name. It sends one echo
// request at a time over a Linux ICMP socket and waits for its reply or for a
// report about it, within a time-out.
//
// Records keep the layout that the callers were written against (28 bytes for
// a reply, 8 for the option information) on every word size: where a field
// pointed at memory it is a 32-bit offset from the start of the reply buffer.

#include <netinet/in.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QVX_ICMP_EXPORT __attribute__((visibility("default")))

// The handle of one echo socket; all bits set when none could be made.
typedef void *QvxIcmpHandle;
#define QVX_ICMP_INVALID_HANDLE ((QvxIcmpHandle)(intptr_t)-1)

// IP header settings of a request, and those of a reply.
typedef struct QvxIcmpOptions {
    uint8_t Ttl;          // time to live
    uint8_t Tos;          // type of service
    uint8_t Flags;        // QVX_ICMP_FLAG_DF: do not fragment
    uint8_t OptionsSize;  // bytes of IP options: requests carry none
    uint32_t OptionsData; // offset of the options in the reply buffer, 0 when none
} QvxIcmpOptions;

#define QVX_ICMP_FLAG_DF 0x02

// The record at the start of the reply buffer; the echoed data follows it.
typedef struct QvxIcmpEchoReply {
    uint32_t Address;       // who answered or reported, network byte order; 0 when nobody did
    uint32_t Status;        // one of the status codes below
    uint32_t RoundTripTime; // milliseconds from the request to the reply or report
    uint16_t DataSize;      // bytes of echoed data; 0 unless the target replied
    uint16_t Detail;        // bits 0-9: the microseconds beyond RoundTripTime (0-999); bits 10-13:
                            // the ICMP code of a router's report (its type follows from Status)
    uint32_t Data;          // offset of the echoed data in the reply buffer
    QvxIcmpOptions Options; // of the reply
} QvxIcmpEchoReply;

#define QVX_ICMP_DETAIL_MICROS(detail) ((detail)&0x3FFu)
#define QVX_ICMP_DETAIL_CODE(detail) (((detail) >> 10) & 0xFu)

// Status codes, in the reply record and as the last error.
#define QVX_ICMP_SUCCESS 0
#define QVX_ICMP_BUF_TOO_SMALL 11001
#define QVX_ICMP_DEST_NET_UNREACHABLE 11002
#define QVX_ICMP_DEST_HOST_UNREACHABLE 11003
#define QVX_ICMP_DEST_PROT_UNREACHABLE 11004
#define QVX_ICMP_DEST_PORT_UNREACHABLE 11005
#define QVX_ICMP_BAD_OPTION 11007
#define QVX_ICMP_PACKET_TOO_BIG 11009
#define QVX_ICMP_TIMED_OUT 11010
#define QVX_ICMP_BAD_REQUEST 11011
#define QVX_ICMP_TTL_EXPIRED_TRANSIT 11013
#define QVX_ICMP_TTL_EXPIRED_REASSEMBLY 11014
#define QVX_ICMP_PARAMETER_PROBLEM 11015
#define QVX_ICMP_BAD_DESTINATION 11018
#define QVX_ICMP_GENERAL_FAILURE 11050

// The largest echo payload an IPv4 datagram carries (65535 - 20 - 8).
#define QVX_ICMP_MAX_DATA 65507

// Opens an echo socket: the unprivileged datagram kind where
// net.ipv4.ping_group_range admits one of the caller's groups, else a raw one
// (which needs CAP_NET_RAW). On failure returns QVX_ICMP_INVALID_HANDLE with
// errno telling why (EACCES or EPERM: neither kind is allowed).
QVX_ICMP_EXPORT QvxIcmpHandle IcmpCreateFile(void);

// Closes the socket: 1 on success, 0 (errno EBADF) for a handle that is not one.
QVX_ICMP_EXPORT int IcmpCloseHandle(QvxIcmpHandle handle);

// Sends one echo request with `requestData` to `destination` (network byte
// order) and waits at most `timeoutMs` for this request's answer. Returns 1
// only when the destination replied to this very request, else 0. Whenever
// `replySize` holds a record, the record is filled either way: the address
// that answered or reported, the status, the time until then. The reply
// buffer must hold the record and the request's data. On return errno is the
// call's status (0 after a reply), so the caller reads it as the last error.
QVX_ICMP_EXPORT uint32_t IcmpSendEcho(QvxIcmpHandle handle, uint32_t destination, const void *requestData,
                                      uint16_t requestSize, const QvxIcmpOptions *requestOptions,
                                      void *replyBuffer, uint32_t replySize, uint32_t timeoutMs);

// IPv6: entry points of our own beside the three above, which stay IPv4 only.
// A handle from QvxIcmp6CreateFile is closed by IcmpCloseHandle like any
// other; each family's send refuses the other family's handle (11011).

// The record at the start of the reply buffer of an IPv6 echo; the echoed
// data follows it. Its status is one of the codes above: ICMPv6 reports are
// read into the same statuses as their ICMP counterparts (IcmpStatus.cpp).
typedef struct QvxIcmp6EchoReply {
    uint8_t Address[16];    // who answered or reported, network byte order; all zero when nobody did
    uint32_t ScopeId;       // the interface of a link-local Address, else 0
    uint32_t Status;        // one of the status codes above
    uint32_t RoundTripTime; // milliseconds from the request to the reply or report
    uint16_t Micros;        // the microseconds beyond RoundTripTime (0-999)
    uint16_t DataSize;      // bytes of echoed data; 0 unless the target replied
    uint32_t Data;          // offset of the echoed data in the reply buffer
    uint32_t Mtu;           // packet too big: the MTU the router reported, or the path's when the
                            // send itself was refused; else 0
    uint8_t Type;           // ICMPv6 type of what came back (129 the reply, 1-4 a report), 0 when nothing did
    uint8_t Code;           // and its code
    uint8_t HopLimit;       // of the reply, 0 when unknown
    uint8_t TrafficClass;   // of the reply
} QvxIcmp6EchoReply;

// The largest echo payload an IPv6 packet carries without a jumbogram
// (65535 bytes of payload - 8 of the ICMPv6 header).
#define QVX_ICMP6_MAX_DATA 65527

// Opens an ICMPv6 echo socket, as IcmpCreateFile opens an ICMP one: the
// datagram kind where net.ipv4.ping_group_range admits one of the caller's
// groups (that setting governs both families), else a raw one (CAP_NET_RAW).
QVX_ICMP_EXPORT QvxIcmpHandle QvxIcmp6CreateFile(void);

// IcmpSendEcho for IPv6. `destination` may carry a scope (sin6_scope_id, an
// interface number), which a link-local address needs; `source`, when not
// null, is the address of ours the request goes from (its port and flow are
// ignored). The option information gives the hop limit (Ttl, 0: the
// system's), the traffic class (Tos) and, with QVX_ICMP_FLAG_DF, forbids
// fragmenting the request (IPV6_DONTFRAG). Only the destination's reply to
// this request counts, or a report that quotes this request; reports come
// from the error queue (IPV6_RECVERR) or, on the raw path, as packets.
QVX_ICMP_EXPORT uint32_t QvxIcmp6SendEcho(QvxIcmpHandle handle, const struct sockaddr_in6 *source,
                                          const struct sockaddr_in6 *destination, const void *requestData,
                                          uint16_t requestSize, const QvxIcmpOptions *requestOptions,
                                          void *replyBuffer, uint32_t replySize, uint32_t timeoutMs);

// An echo request to a multicast `destination` (ff02::1 with its interface in
// sin6_scope_id: every node of that link), answered by many: collects the
// reply of every host to this request until `timeoutMs`, in arrival order, up
// to `capacity` records in `replies` (an address that answers twice has two;
// echoed data is not kept, DataSize tells its size and Data is 0). Returns
// how many were collected; errno the status: 0 when one came at least, 11010
// when none did, or why the request could not be sent.
QVX_ICMP_EXPORT uint32_t QvxIcmp6SendEchoAll(QvxIcmpHandle handle, const struct sockaddr_in6 *source,
                                             const struct sockaddr_in6 *destination, const void *requestData,
                                             uint16_t requestSize, const QvxIcmpOptions *requestOptions,
                                             QvxIcmp6EchoReply *replies, uint32_t capacity,
                                             uint32_t timeoutMs);

typedef QvxIcmpHandle (*QvxIcmpCreateFileFn)(void);
typedef int (*QvxIcmpCloseHandleFn)(QvxIcmpHandle);
typedef uint32_t (*QvxIcmpSendEchoFn)(QvxIcmpHandle, uint32_t, const void *, uint16_t, const QvxIcmpOptions *,
                                      void *, uint32_t, uint32_t);
typedef uint32_t (*QvxIcmp6SendEchoFn)(QvxIcmpHandle, const struct sockaddr_in6 *,
                                       const struct sockaddr_in6 *, const void *, uint16_t,
                                       const QvxIcmpOptions *, void *, uint32_t, uint32_t);

typedef uint32_t (*QvxIcmp6SendEchoAllFn)(QvxIcmpHandle, const struct sockaddr_in6 *,
                                          const struct sockaddr_in6 *, const void *, uint16_t,
                                          const QvxIcmpOptions *, QvxIcmp6EchoReply *, uint32_t, uint32_t);

#ifdef __cplusplus
}

static_assert(sizeof(QvxIcmpOptions) == 8, "the option information is 8 bytes");
static_assert(sizeof(QvxIcmpEchoReply) == 28, "the reply record is 28 bytes");
static_assert(offsetof(QvxIcmpEchoReply, Options) == 20, "the reply's options follow its data offset");
static_assert(sizeof(QvxIcmp6EchoReply) == 44, "the IPv6 reply record is 44 bytes");
#endif
