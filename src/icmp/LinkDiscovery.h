#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <vector>

// One host found on a link.
struct TLinkHost {
    // The link-local address it answered from, with its zone
    // ("fe80::1%eth0"); empty when it answered from none.
    QString LinkLocal;
    // The global addresses the same host answered from, in address order.
    QStringList Global;
    qint64 RoundTripUs = 0; // of its first reply
    // Its name, when one resolves (empty otherwise, or when not looked up).
    QString Name;
    // "52:54:00:12:34:56", empty when the neighbour table does not know it.
    QString HardwareAddress;
    // This machine's own interface (it answers its own echo, as every node does).
    bool Self = false;
};

struct TLinkSettings {
    QString Interface;
    int PingSize = 56;
    // How long each echo to all the nodes of the link collects replies, in ms.
    int PingTimeOut = 1000;
    bool ReverseLookups = true;
};

// Finds the hosts on a link (RFC 4291 2.7.1: ff02::1 is every node of it):
// an echo to ff02::1 on the interface, answered from the hosts' link-local
// addresses, then one from each global address of ours on it, which the
// hosts answer from their global addresses (RFC 6724 picks an address of the
// same scope). The answers are put together by host through the neighbour
// table (the same hardware address; one echo of our own to any address the
// table does not hold yet makes the kernel learn it), each host listed once
// whatever it sent twice, in the order the hosts first answered; then the
// names, looked up in reverse on the calling thread (a global address's name
// first). Stop is looked at between the steps and while names are awaited.
class TLinkDiscovery final {
public:
    TLinkDiscovery() = default;
    Q_DISABLE_COPY_MOVE(TLinkDiscovery)

    // The hosts; none and `failure` set when no echo could be sent (no such
    // interface, no right to send echoes: the engine's own message).
    std::vector<TLinkHost> Run(const TLinkSettings &settings, const std::function<bool()> &stop,
                               QString *failure);
};
