#pragma once

#include "icmp/ICMP.h"

#include <QString>

#include <functional>
#include <memory>

class TWSocket;

// The ping component: owns one echo engine, exposes its settings, forwards its
// notifications with the engine as second argument, and adds an asynchronous
// name lookup, which gives a name's IPv4 address when it has one, else its
// IPv6 one (or the family SetFamily asks for). The lookup completes as an event of the thread that made the
// component, so that thread must serve its events (ServeEventsUntil) while it
// waits for OnDnsLookupDone; a dotted address completes before DnsLookup
// returns. Everything runs on that one thread.
class TPing {
public:
    using TPingDisplay = std::function<void(TPing *sender, TICMP *icmp, const QString &message)>;
    using TPingRequest = std::function<void(TPing *sender, TICMP *icmp)>;
    using TPingReply = std::function<void(TPing *sender, TICMP *icmp, int error)>;
    using TDnsLookupDone = std::function<void(TPing *sender, quint16 error)>;

    // Throws TICMPException when the engine cannot be built.
    TPing();
    // The same without throwing: null, and the status text that says why.
    static std::unique_ptr<TPing> Create(QString *failure);
    // Cancels a pending lookup, which fires OnDnsLookupDone with 10004.
    virtual ~TPing();
    Q_DISABLE_COPY_MOVE(TPing)

    int Ping();
    void SetAddress(const QString &address);
    QString GetAddress() const;
    void SetSize(int size);
    int GetSize() const;
    void SetTimeout(int ms);
    int GetTimeout() const;
    void SetTTL(int ttl);
    // The TTL that is sent, not that of a reply.
    int GetTTL() const;
    void Setflags(int flags);
    int Getflags() const;
    QvxIcmpEchoReply GetReply() const;
    int GetErrorCode() const;
    QString GetErrorString() const;
    QString GetHostName() const;
    QString GetHostIP() const;
    // What came back for the last echo, in either family.
    TIcmpAnswer GetAnswer() const;
    // The family of the host, in the lookup and the engine (Any by default).
    void SetFamily(TAddressFamily family);
    TAddressFamily GetFamily() const;
    TICMP *Engine() const { return m_icmp.get(); }

    // Starts a lookup of `host` (replacing a pending one silently); its result
    // comes through OnDnsLookupDone, the address through DnsResult. Throws
    // std::runtime_error "<host>: can't start DNS lookup, error #<code>" when
    // it cannot start.
    virtual void DnsLookup(const QString &host);
    // Ends a pending lookup with OnDnsLookupDone(10004).
    void CancelDnsLookup();
    bool LookupPending() const { return m_lookupPending; }
    QString DnsResult() const { return m_dnsResult; }

    // Free for the component's user.
    int Tag = 0;

    TPingDisplay OnDisplay;
    TPingRequest OnEchoRequest;
    TPingReply OnEchoReply;
    TDnsLookupDone OnDnsLookupDone;

private:
    void LookupDone(int error);

    std::unique_ptr<TICMP> m_icmp;
    std::unique_ptr<TWSocket> m_lookup;
    QString m_dnsResult;
    bool m_lookupPending = false;
};
