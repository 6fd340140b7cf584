#pragma once

#include "icmp/IcmpAddress.h"
#include "icmp/IcmpAnswer.h"
#include "net/Wsocket.h"
#include "net/WsocketResolve.h"
#include "platform/icmp/IcmpApi.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class TIcmpLibrary;

// The echo engine: binds the echo service when it is built, resolves a host
// text to an address, sends one echo request and waits for its answer
// (synchronously, up to the time-out), keeps the reply record and turns the
// last status into a text. One engine serves one thread at a time.
//
// IPv6: an IPv6 address text ("2001:db8::1", "[2001:db8::1]", "fe80::1%eth0")
// is pinged over ICMPv6, and so is a name with IPv6 addresses only; a name
// with addresses of both families gives its IPv4 one, as it always did,
// unless SetFamily asks for IPv6. The IPv6 socket is opened at the first IPv6
// echo. Both families report in the same status codes.
class TICMP final {
public:
    using TICMPDisplay = std::function<void(TICMP *sender, const QString &message)>;
    using TICMPRequest = std::function<void(TICMP *sender)>;
    using TICMPReply = std::function<void(TICMP *sender, int replies)>;
    // Name to an address of `family` (Any: the IPv4 one when the name has
    // one, else an IPv6 one) and official name: 0, or a socket error code
    // (11001 host not found, ...). Blocking.
    using TResolver = std::function<int(const QString &name, TAddressFamily family, TSocketAddress *address,
                                        QString *officialName)>;

    // The fixed text at the start of every request's data.
    static constexpr char EchoText[] = "Quorvix echo test data, returned by the host.";
    static constexpr int EchoTextLength = sizeof EchoText - 1;
    static_assert(EchoTextLength == 45);

    // Throws TICMPException: "Unable to register " + the library's file name,
    // "Error loading dll functions", or "Unable to get ping handle" with the
    // reason and what to grant.
    TICMP();
    ~TICMP();
    Q_DISABLE_COPY_MOVE(TICMP)

    // A different text makes the next echo resolve again; the same text keeps
    // the earlier resolution.
    void SetAddress(const QString &text);
    QString Address() const { return m_addressText; }
    void ResolveAddr();
    // The family a host text may resolve to (Any by default); an address of
    // the other family does not resolve. A change resolves again.
    void SetFamily(TAddressFamily family);
    TAddressFamily Family() const { return m_family; }
    // The IPv6 address of ours that the requests go from (an empty text: the
    // system's choice).
    void SetSourceAddress6(const QString &address);
    // Sends one echo; the number of replies (0 or 1).
    int Ping();
    // One echo to an IPv6 multicast address (ff02::1 with its interface) and
    // the answer of every host that replied to it within the time-out, in
    // arrival order (a host that answers twice is there twice), with the
    // size, TTL (hop limit) and source of the engine; the last error is 0
    // when one came at least, else why none did.
    QList<TIcmpAnswer> PingAll6(const TSocketAddress &destination);
    QString GetErrorString() const;

    int Size() const { return m_size; }
    void SetSize(int size) { m_size = size; }
    int Timeout() const { return m_timeout; }
    void SetTimeout(int ms) { m_timeout = ms; }
    quint8 TTL() const { return m_ttl; }
    void SetTTL(quint8 ttl) { m_ttl = ttl; }
    quint8 Flags() const { return m_flags; }
    void SetFlags(quint8 flags) { m_flags = flags; }

    // The first 28 bytes of the last echo's reply buffer, and its echoed data.
    // The record holds IPv4 addresses only: after an IPv6 echo its Address
    // is 0 and its other fields tell what came back; Answer() tells both.
    QvxIcmpEchoReply Reply() const { return m_reply; }
    // What came back for the last echo, in either family.
    TIcmpAnswer Answer() const { return m_answer; }
    // The record of the last IPv6 echo.
    QvxIcmp6EchoReply Reply6() const { return m_reply6; }
    QByteArray ReplyData() const { return m_replyData; }
    QString HostName() const { return m_hostName; }
    // The address text of the resolved host: dotted, or RFC 5952 for IPv6.
    QString HostIP() const { return m_hostIP; }
    // Network byte order; IcmpNoAddress when resolution failed or the host
    // is an IPv6 one.
    quint32 IPAddress() const { return m_ipAddress; }
    // True when the resolved host is an IPv6 one.
    bool IPv6() const { return m_addressResolved && m_target.Family() == AF_INET6; }
    int LastError() const { return m_lastError; }
    bool AddressResolved() const { return m_addressResolved; }
    // Where the echo service was loaded from.
    QString LibraryPath() const;

    // Replaces the blocking name lookup (tests).
    void SetResolver(TResolver resolver) { m_resolver = std::move(resolver); }

    TICMPDisplay OnDisplay;
    TICMPRequest OnEchoRequest;
    TICMPReply OnEchoReply;

private:
    void Display(const QString &message);
    // The resolved address in `address`: true when it is of a family allowed.
    bool ResolveLiteral(TSocketAddress *address);
    quint32 SendEcho4(const QByteArray &request, QByteArray &reply, const QvxIcmpOptions &options);
    quint32 SendEcho6(const QByteArray &request, QByteArray &reply, const QvxIcmpOptions &options);
    bool OpenHandle6();
    void ReadReply(const QByteArray &buffer);
    void ReadReply6(const QByteArray &buffer);

    std::unique_ptr<TIcmpLibrary> m_library;
    QvxIcmpHandle m_handle = QVX_ICMP_INVALID_HANDLE;
    QvxIcmpHandle m_handle6 = QVX_ICMP_INVALID_HANDLE;
    QvxIcmpEchoReply m_reply{};
    QvxIcmp6EchoReply m_reply6{};
    TIcmpAnswer m_answer;
    TSocketAddress m_target;
    TSocketAddress m_source6;
    TAddressFamily m_family = TAddressFamily::Any;
    QByteArray m_replyData;
    QString m_addressText;
    QString m_hostName;
    QString m_hostIP;
    quint32 m_ipAddress = 0;
    int m_size = 56;
    int m_timeout = 4000;
    quint8 m_ttl = 64;
    quint8 m_flags = 0;
    int m_lastError = 0;
    bool m_addressResolved = false;
    TResolver m_resolver;
};
