#pragma once

#include "icmp/IcmpAddress.h"
#include "platform/icmp/IcmpApi.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class TIcmpLibrary;

// The echo engine: binds the echo service when it is built, resolves a host
// text to an IPv4 address, sends one echo request and waits for its answer
// (synchronously, up to the time-out), keeps the reply record and turns the
// last status into a text. One engine serves one thread at a time.
class TICMP final {
public:
    using TICMPDisplay = std::function<void(TICMP *sender, const QString &message)>;
    using TICMPRequest = std::function<void(TICMP *sender)>;
    using TICMPReply = std::function<void(TICMP *sender, int replies)>;
    // Name to address (network byte order) and official name: 0, or a socket
    // error code (11001 host not found, ...). Blocking.
    using TResolver = std::function<int(const QString &name, quint32 *address, QString *officialName)>;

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
    // Sends one echo; the number of replies (0 or 1).
    int Ping();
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
    QvxIcmpEchoReply Reply() const { return m_reply; }
    QByteArray ReplyData() const { return m_replyData; }
    QString HostName() const { return m_hostName; }
    QString HostIP() const { return m_hostIP; }
    // Network byte order; IcmpNoAddress when resolution failed.
    quint32 IPAddress() const { return m_ipAddress; }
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
    void ReadReply(const QByteArray &buffer);

    std::unique_ptr<TIcmpLibrary> m_library;
    QvxIcmpHandle m_handle = QVX_ICMP_INVALID_HANDLE;
    QvxIcmpEchoReply m_reply{};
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
