#include "time/WSocketExt.h"

#include "core/LogCategories.h"

#include <QPointer>

#include <arpa/inet.h>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>

namespace {

// Enough for any datagram; a stream hands over what is left in later rounds.
constexpr int MaxReceiveChunk = 65536;

// A host of the socket's family (`family`; AF_UNSPEC before it is open) with
// `port`: an address as it is, a name by a blocking lookup.
bool ResolveTarget(const QString &host, int family, quint16 port, sockaddr_storage *out, socklen_t *length) {
    QString text = host.trimmed();
    if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')))
        text = text.mid(1, text.size() - 2);
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *list = nullptr;
    const QByteArray name = text.toUtf8();
    if (getaddrinfo(name.constData(), QByteArray::number(port).constData(), &hints, &list) != 0 || !list)
        return false;
    std::memcpy(out, list->ai_addr, list->ai_addrlen);
    *length = list->ai_addrlen;
    freeaddrinfo(list);
    return true;
}

} // namespace

TWSocketExt::TWSocketExt(QObject *parent) : TWSocket(parent) {}

void TWSocketExt::SetPortNumber(quint16 port) {
    SetPort(QString::number(port));
}

quint16 TWSocketExt::GetPortNumber() const {
    bool ok = false;
    const uint port = Port().trimmed().toUInt(&ok);
    return ok && port <= 65535 ? quint16(port) : 0;
}

int TWSocketExt::SendTo(const void *buffer, int length, const QString &host, quint16 port) {
    QString target = host;
    if (target.isEmpty()) {
        target = State() == wsConnected ? GetPeerAddr() : Addr();
        port = GetPortNumber();
    }
    sockaddr_storage self{};
    socklen_t selfLength = sizeof self;
    const int family =
        HSocket() >= 0 && ::getsockname(HSocket(), reinterpret_cast<sockaddr *>(&self), &selfLength) == 0
            ? self.ss_family
            : AF_UNSPEC;
    sockaddr_storage to{};
    socklen_t toLength = 0;
    if (!ResolveTarget(target, family, port, &to, &toLength)) {
        RaiseException(QStringLiteral("SendTo: Cannot convert host address '%1', Error #%2")
                           .arg(target.trimmed())
                           .arg(WSAHOST_NOT_FOUND));
        return -1;
    }
    return TWSocket::SendTo(buffer, length, reinterpret_cast<const sockaddr *>(&to), toLength);
}

void TWSocketExt::AssignDefaultValue() {
    if (!PreserveSettings) {
        TWSocket::AssignDefaultValue();
        return;
    }
    const QString proto = Proto();
    const QString addr = Addr();
    const QStringList addrList = AddrList();
    const QString port = Port();
    TWSocket::AssignDefaultValue();
    SetProto(proto);
    if (addrList.isEmpty())
        SetAddr(addr);
    else
        SetAddrList(addrList);
    SetPort(port);
}

bool TWSocketExt::TriggerDataAvailable(int error) {
    const QPointer<TWSocketExt> self(this);
    TWSocket::TriggerDataAvailable(error);
    // The handler may have closed (or destroyed) the socket.
    if (self && HSocket() >= 0)
        BuildReceiveBuffer();
    return true;
}

void TWSocketExt::BuildReceiveBuffer() {
    const bool datagram = Proto().trimmed().compare(QLatin1String("udp"), Qt::CaseInsensitive) == 0;
    const int waiting = GetRcvdCount();
    if (waiting < 0)
        return;
    if (!datagram && waiting == 0) {
        // The data handler took everything.
        DoReceiveBuffer(nullptr, 0, QString(), 0);
        return;
    }
    // A datagram is read even when it is empty: it would otherwise stay first
    // in the queue and hold back every later one.
    QByteArray buffer(std::max(std::min(waiting, MaxReceiveChunk), 1), Qt::Uninitialized);
    const int size = std::min(waiting, MaxReceiveChunk);
    QString fromAddr;
    quint16 fromPort = 0;
    int count;
    if (datagram) {
        count = ReceiveFrom(buffer.data(), size, &fromAddr, &fromPort);
    } else {
        count = Receive(buffer.data(), size);
        fromAddr = GetPeerAddr();
        fromPort = quint16(GetPeerPort().toUInt());
    }
    if (count < 0) {
        // A datagram socket hears here of a refusal (ICMP port unreachable)
        // for an earlier send; nothing was received.
        qCDebug(lcTime) << "receive failed:" << WSocketErrorDesc(LastError());
        return;
    }
    if (count == 0 && !datagram)
        return; // the end of the stream: the close is told by the socket itself
    DoReceiveBuffer(count > 0 ? buffer.constData() : nullptr, count, fromAddr, fromPort);
}

void TWSocketExt::DoReceiveBuffer(const char *buffer, int count, const QString &fromAddr, quint16 fromPort) {
    if (OnReceiveBuffer)
        OnReceiveBuffer(this, buffer, count, fromAddr, fromPort);
}
