#include "net/LookupRunner.h"
#include "net/WsocketPrivate.h"
#include "net/WsocketResolve.h"

#include <QCoreApplication>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <netdb.h>

// One asynchronous lookup. The pool thread posts its completion to `receiver`
// under the lock; the socket clears `receiver` under the same lock when it
// abandons the lookup or dies, so a late answer is simply dropped.
struct TLookupRequest {
    std::mutex Lock;
    QObject *Receiver = nullptr;
    std::atomic<bool> Abandoned{false};
    bool Reverse = false;
    std::shared_ptr<TLookupRunner::TTicket> Ticket;
    QByteArray Host;
    TAddressFamily Family = TAddressFamily::Any;
    TSocketAddress Address;
    int Error = 0;
    QStringList Results;
};

namespace {

class TLookupDoneEvent final : public QEvent {
public:
    explicit TLookupDoneEvent(std::shared_ptr<TLookupRequest> request)
        : QEvent(WSocketEvents::LookupDone()), Request(std::move(request)) {}
    std::shared_ptr<TLookupRequest> Request;
};

// Runs the resolver off the owning thread.
void RunLookup(const std::shared_ptr<TLookupRequest> &request) {
    TLookupRequest &r = *request;
    if (r.Abandoned.load())
        return;
    if (r.Reverse) {
        char name[NI_MAXHOST] = {};
        const int rc =
            getnameinfo(r.Address.Raw(), r.Address.Length(), name, sizeof name, nullptr, 0, NI_NAMEREQD);
        r.Error = WSocketErrorFromGai(rc, errno);
        if (rc == 0)
            r.Results << QString::fromLatin1(name);
    } else {
        addrinfo hints{};
        hints.ai_family = FamilyHint(r.Family);
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *list = nullptr;
        const int rc = getaddrinfo(r.Host.constData(), nullptr, &hints, &list);
        r.Error = WSocketErrorFromGai(rc, errno);
        if (rc == 0) {
            // In the order the system prefers, each address once.
            for (addrinfo *ai = list; ai; ai = ai->ai_next) {
                if (!FamilyAllowed(r.Family, ai->ai_family))
                    continue;
                const QString text = AddressText(TSocketAddress::FromRaw(ai->ai_addr, ai->ai_addrlen));
                if (!r.Results.contains(text))
                    r.Results << text;
            }
            freeaddrinfo(list);
            if (r.Results.isEmpty())
                r.Error = WSAHOST_NOT_FOUND;
        }
    }
    std::lock_guard<std::mutex> hold(r.Lock);
    if (r.Receiver && !r.Abandoned.load())
        QCoreApplication::postEvent(r.Receiver, new TLookupDoneEvent(request));
}

// A lookup holds a runner thread only while its socket still waits for it.
void StartLookup(const std::shared_ptr<TLookupRequest> &request) {
    // The ticket must not own the request's owner chain: the work holds the
    // request, the request holds the ticket only to give it up.
    std::weak_ptr<TLookupRequest> weak = request;
    auto ticket = std::make_shared<TLookupRunner::TTicket>([weak] {
        if (std::shared_ptr<TLookupRequest> r = weak.lock())
            RunLookup(r);
    });
    request->Ticket = ticket;
    TLookupRunner::Instance().Start(ticket);
}

} // namespace

void TWSocket::Private::DropLookup() {
    if (!Lookup)
        return;
    {
        std::lock_guard<std::mutex> hold(Lookup->Lock);
        Lookup->Receiver = nullptr;
        Lookup->Abandoned = true;
    }
    if (Lookup->Ticket)
        TLookupRunner::Instance().Abandon(Lookup->Ticket);
    Lookup.reset();
}

void TWSocket::Private::LookupDone(QEvent *e) {
    const auto request = static_cast<TLookupDoneEvent *>(e)->Request;
    if (request != Lookup)
        return; // abandoned or replaced
    Lookup.reset();
    if (request->Error == 0) {
        DnsResultList = request->Results;
        DnsResult = request->Results.value(0);
    }
    q->TriggerDnsLookupDone(request->Error);
}

void TWSocket::DnsLookup(const QString &host) {
    const QString text = HostText(host);
    if (text.isEmpty() || text.size() >= 257) {
        d->DropLookup();
        RaiseException(QStringLiteral("DNS lookup: invalid host name."));
        TriggerDnsLookupDone(WSAEINVAL);
        return;
    }
    // An address of the family asked for is its own answer; any other text
    // goes to the resolver, which tells what is wrong with it.
    TSocketAddress addr;
    if (IsLiteralText(text) && ParseLiteral(text, &addr) && FamilyAllowed(d->Family, addr.Family())) {
        d->DropLookup();
        d->DnsResult = AddressText(addr);
        d->DnsResultList = QStringList{d->DnsResult};
        TriggerDnsLookupDone(0);
        return;
    }
    d->DropLookup();
    d->DnsResultList.clear();
    auto request = std::make_shared<TLookupRequest>();
    request->Receiver = this;
    request->Host = text.toUtf8();
    request->Family = d->Family;
    d->Lookup = request;
    StartLookup(request);
}

void TWSocket::ReverseDnsLookup(const QString &addr) {
    const QString text = addr.trimmed();
    if (text.isEmpty() || text.size() >= 257) {
        d->DropLookup();
        RaiseException(QStringLiteral("ReverseDnsLookup: Invalid host name."));
        TriggerDnsLookupDone(WSAEINVAL);
        return;
    }
    d->DropLookup();
    d->DnsResultList.clear();
    auto request = std::make_shared<TLookupRequest>();
    request->Receiver = this;
    request->Reverse = true;
    d->Lookup = request;
    const QString literal = HostText(text);
    if (!IsLiteralText(literal) || !ParseLiteral(literal, &request->Address)) {
        // Not an address: no name can belong to it.
        request->Error = WSAHOST_NOT_FOUND;
        QCoreApplication::postEvent(this, new TLookupDoneEvent(request));
        return;
    }
    StartLookup(request);
}

void TWSocket::CancelDnsLookup() {
    if (!d->Lookup)
        return;
    d->DropLookup();
    if (!d->Destroying)
        TriggerDnsLookupDone(WSAEINTR);
}
