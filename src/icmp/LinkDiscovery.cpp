#include "icmp/LinkDiscovery.h"

#include "core/LogCategories.h"
#include "icmp/EventWait.h"
#include "icmp/IPScanRange.h"
#include "icmp/IcmpErrors.h"
#include "icmp/LinkAddresses.h"
#include "icmp/Ping.h"
#include "net/Wsocket.h"
#include "net/WsocketResolve.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>
#include <memory>

namespace {

// The time an echo of our own waits to teach the neighbour table an address.
constexpr int TeachTimeoutMs = 300;
// Addresses taught so, at most: a link's hosts, not a flood's.
constexpr int MaxTaught = 256;

struct TResponder {
    QString Address;
    qint64 RoundTripUs = 0;
};

// The first reply of each address, in the order they came.
void Collect(const QList<TIcmpAnswer> &answers, QList<TResponder> &responders, QSet<QString> &seen) {
    for (const TIcmpAnswer &answer : answers)
        if (answer.Answered() && !seen.contains(answer.From)) {
            seen.insert(answer.From);
            responders.append({answer.From, answer.RoundTripUs});
        }
}

bool IsLinkLocal(const QString &address) {
    return address.contains(QLatin1Char('%'));
}

TSocketAddress AllNodes(unsigned index) {
    sockaddr_in6 to{};
    to.sin6_family = AF_INET6;
    to.sin6_addr.s6_addr[0] = 0xff;
    to.sin6_addr.s6_addr[1] = 0x02;
    to.sin6_addr.s6_addr[15] = 0x01;
    to.sin6_scope_id = index;
    return TSocketAddress::FromRaw(reinterpret_cast<const sockaddr *>(&to), sizeof to);
}

// The names of the hosts, looked up in reverse at once on this thread.
void LookUpNames(std::vector<TLinkHost> &hosts, const std::function<bool()> &stopped) {
    std::map<size_t, std::unique_ptr<TWSocket>> lookups;
    std::vector<bool> awaiting(hosts.size(), true);
    int pending = int(hosts.size());
    const auto done = [&](size_t i, TWSocket *socket, int error) {
        if (!awaiting[i])
            return; // told once only
        awaiting[i] = false;
        if (error == 0)
            hosts[i].Name = socket->DnsResult();
        --pending;
    };
    for (size_t i = 0; i < hosts.size(); ++i) {
        const QString address = hosts[i].Global.value(0, hosts[i].LinkLocal);
        auto socket = std::make_unique<TWSocket>();
        TWSocket *raw = socket.get();
        socket->OnDnsLookupDone = [&done, i](TWSocket *sender, int error) { done(i, sender, error); };
        lookups[i] = std::move(socket);
        try {
            raw->ReverseDnsLookup(address);
        } catch (const ESocketException &e) {
            qCWarning(lcIcmp) << "reverse lookup of" << address << "refused:" << e.Message();
            done(i, raw, WSAEINVAL);
        }
    }
    ServeEventsUntil([&pending] { return pending <= 0; }, stopped);
    for (auto &[index, socket] : lookups) {
        socket->OnDnsLookupDone = nullptr;
        socket->Close();
    }
}

} // namespace

std::vector<TLinkHost> TLinkDiscovery::Run(const TLinkSettings &settings, const std::function<bool()> &stop,
                                           QString *failure) {
    const auto stopped = [&stop] { return stop && stop(); };
    const TLinkInterface link = LinkInterface(settings.Interface);
    if (link.Index == 0) {
        *failure = QStringLiteral("No interface named '") + settings.Interface + QLatin1Char('\'');
        return {};
    }
    std::unique_ptr<TPing> ping = TPing::Create(failure);
    if (!ping)
        return {};
    TICMP &icmp = *ping->Engine();
    icmp.SetSize(settings.PingSize);
    icmp.SetTimeout(settings.PingTimeOut);
    const TSocketAddress allNodes = AllNodes(link.Index);

    // From our link-local address: the hosts answer from theirs.
    QList<TResponder> responders;
    QSet<QString> seen;
    Collect(icmp.PingAll6(allNodes), responders, seen);
    if (icmp.LastError() != 0 && icmp.LastError() != QVX_ICMP_TIMED_OUT) {
        *failure = IcmpErrorString(icmp.LastError());
        return {};
    }
    // From each global address of ours: the hosts answer from their global ones.
    for (const QString &source : link.Global) {
        if (stopped())
            break;
        icmp.SetSourceAddress6(source);
        Collect(icmp.PingAll6(allNodes), responders, seen);
    }
    icmp.SetSourceAddress6(QString());

    const QSet<QString> own(link.LinkLocal.begin(), link.LinkLocal.end());
    const QSet<QString> ownGlobal(link.Global.begin(), link.Global.end());
    QHash<QString, QByteArray> neighbours = LinkNeighbours(link.Index);
    int taught = 0;
    icmp.SetTimeout(TeachTimeoutMs);
    for (const TResponder &responder : responders) {
        if (stopped() || taught >= MaxTaught)
            break;
        if (own.contains(responder.Address) || ownGlobal.contains(responder.Address) ||
            neighbours.contains(responder.Address))
            continue;
        icmp.SetAddress(responder.Address);
        icmp.Ping();
        ++taught;
    }
    if (taught > 0)
        neighbours = LinkNeighbours(link.Index);

    std::vector<TLinkHost> hosts;
    QHash<QByteArray, size_t> byHardware;
    for (const TResponder &responder : responders) {
        const bool self = own.contains(responder.Address) || ownGlobal.contains(responder.Address);
        const QByteArray hardware = self ? link.HardwareAddress : neighbours.value(responder.Address);
        // An address whose hardware address stays unknown is a host of its own.
        const QByteArray key = hardware.isEmpty() ? QByteArray("?") + responder.Address.toUtf8()
                                                  : (self ? QByteArray("self") : hardware);
        auto found = byHardware.constFind(key);
        if (found == byHardware.cend()) {
            TLinkHost host;
            host.RoundTripUs = responder.RoundTripUs;
            host.HardwareAddress = HardwareText(hardware);
            host.Self = self;
            found = byHardware.insert(key, hosts.size());
            hosts.push_back(host);
        }
        TLinkHost &host = hosts[*found];
        if (IsLinkLocal(responder.Address) && host.LinkLocal.isEmpty())
            host.LinkLocal = responder.Address;
        else if (!IsLinkLocal(responder.Address))
            host.Global << responder.Address;
    }
    for (TLinkHost &host : hosts)
        std::sort(host.Global.begin(), host.Global.end(), [](const QString &a, const QString &b) {
            return qvx::ipscan::ParseAddress6(a) < qvx::ipscan::ParseAddress6(b);
        });
    if (settings.ReverseLookups && !stopped())
        LookUpNames(hosts, stopped);
    return hosts;
}
