#include "dns/Dnsquery.h"

#include "core/LogCategories.h"
#include "net/Wsocket.h"

#include <QMetaObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QThread>

#include <cstring>

TDnsQuery::TDnsQuery(QObject *parent)
    : QObject(parent), m_requestId(quint16(QRandomGenerator::system()->generate())),
      m_socket(new TWSocket(this)) {
    // Send failures are reported through OnRequestDone, never thrown at the
    // caller.
    m_socket->OnError = [this](TWSocket *) { m_socketFailed = true; };
}

TDnsQuery::~TDnsQuery() {
    m_socket->OnDataAvailable = nullptr;
    m_socket->OnError = nullptr;
}

quint16 TDnsQuery::ALookup(const QString &name) {
    return Lookup(name, dns::TypeA);
}

quint16 TDnsQuery::AAAALookup(const QString &name) {
    return Lookup(name, dns::TypeAAAA);
}

quint16 TDnsQuery::MXLookup(const QString &name) {
    return Lookup(name, dns::TypeMX);
}

quint16 TDnsQuery::PTRLookup(const QString &address) {
    // A name already under in-addr.arpa or ip6.arpa is asked as it is:
    // reversed again, it would name nothing.
    QString name = address.trimmed();
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    if (name.endsWith(QLatin1String(".in-addr.arpa"), Qt::CaseInsensitive) ||
        name.endsWith(QLatin1String(".ip6.arpa"), Qt::CaseInsensitive))
        return Lookup(name, dns::TypePTR);
    return Lookup(dns::ReverseLookupName(address), dns::TypePTR);
}

quint16 TDnsQuery::Lookup(const QString &name, quint16 qtype) {
    if (QThread::currentThread() != thread()) {
        quint16 id = 0;
        QMetaObject::invokeMethod(
            this, [&] { id = Lookup(name, qtype); }, Qt::BlockingQueuedConnection);
        return id;
    }
    ++m_requestId; // quint16: 65535 wraps to 0
    ++m_generation;
    m_errorText.clear();
    if (!dns::BuildRequest(m_requestId, name, qtype, m_request)) {
        // The previous request is abandoned as by any new one.
        m_socket->OnDataAvailable = nullptr;
        m_socket->Abort();
        m_responseLen = -1;
        m_open = false;
        QString reason = dns::NameRefusal(name);
        if (reason.isEmpty())
            reason = QStringLiteral("the name cannot be sent");
        PostFailure(WSAEINVAL, QStringLiteral("Invalid argument: ") + reason);
        return m_requestId;
    }
    SendQuery();
    return m_requestId;
}

void TDnsQuery::SendQuery() {
    m_responseLen = -1;
    m_open = false;
    // The socket of the last request serves the next one to the same server:
    // an answer still due to the last carries its ID and is dropped.
    if (m_socket->State() == wsConnected && !m_socketFailed && m_socketAddr == m_addr &&
        m_socketPort == m_port) {
        m_open = true;
        if (m_socket->Send(m_request.constData(), int(m_request.size())) >= 0 && !m_socketFailed)
            return;
        m_open = false;
    }
    // Otherwise a new socket, and a request still waiting for its answer is
    // abandoned with the old one.
    m_socketAddr = m_addr;
    m_socketPort = m_port;
    m_socket->OnDataAvailable = nullptr;
    m_socket->Abort();
    m_socket->OnDataAvailable = [this](TWSocket *sender, int error) { WSocketDataAvailable(sender, error); };
    m_socketFailed = false;
    m_socket->SetProto(QStringLiteral("udp"));
    m_socket->SetPort(m_port);
    m_socket->SetAddr(m_addr);
    m_socket->Connect();
    const bool connected = !m_socketFailed && m_socket->State() == wsConnected;
    if (connected) {
        // Each answer is checked against these, once read here.
        m_peerAddr = m_socket->GetPeerAddr();
        m_peerPort = m_socket->GetPeerPort().toUShort();
        m_open = true;
        m_socket->Send(m_request.constData(), int(m_request.size()));
    }
    if (m_socketFailed || m_socket->State() != wsConnected) {
        const int code = m_socket->LastError() ? m_socket->LastError() : WSAEINVAL;
        const QString reason = connected ? WSocketErrorDesc(code) : ServerRefusal();
        m_open = false;
        m_socket->OnDataAvailable = nullptr;
        m_socket->Abort();
        PostFailure(code, reason);
    }
}

QString TDnsQuery::ServerRefusal() const {
    const QString server = m_addr.trimmed();
    if (server.isEmpty())
        return QStringLiteral("Invalid argument: no DNS server given");
    dns::TIPv6Address octets{};
    const bool ipv6 = dns::ParseIPv6(server, octets);
    if (!ipv6 && server.contains(QLatin1Char(':')))
        return QStringLiteral("Invalid argument: the DNS server '") + server +
               QStringLiteral("' is not an address (a port cannot be given with it)");
    if (!ipv6 && WSocketIsAddressText(server))
        return QStringLiteral("Invalid argument: the DNS server '") + server +
               QStringLiteral("' is not a valid address");
    if (m_socket->LastError() != 0)
        return WSocketErrorDesc(m_socket->LastError());
    if (ipv6)
        return QStringLiteral("Invalid argument: the DNS server '") + server +
               QStringLiteral("' cannot be used");
    return QStringLiteral("Invalid argument: the DNS server '") + server + QStringLiteral("' was not found");
}

void TDnsQuery::PostFailure(int error, const QString &reason) {
    const quint64 generation = m_generation;
    m_errorText = reason;
    QMetaObject::invokeMethod(
        this,
        [this, generation, error] {
            if (generation == m_generation && OnRequestDone)
                OnRequestDone(this, quint16(error));
        },
        Qt::QueuedConnection);
}

QString TDnsQuery::ResponseProblems() const {
    return dns::ResponseProblems(m_r, m_receivedLen);
}

void TDnsQuery::WSocketDataAvailable(TWSocket *sender, int error) {
    // The whole datagram is read (a buffer of 64 KiB holds any), so that one
    // longer than the response buffer is known to be so.
    if (m_datagram.size() < kDatagramRoom)
        m_datagram.resize(kDatagramRoom);
    QString fromAddr;
    quint16 fromPort = 0;
    const int n = sender->ReceiveFrom(m_datagram.data(), int(m_datagram.size()), &fromAddr, &fromPort);
    if (error == 0 && n < 0 && sender->LastError() != WSAEWOULDBLOCK)
        error = sender->LastError(); // for example 10061 when nothing listens on
                                     // the server's port
    if (!m_open) {
        qCDebug(lcDns) << "datagram dropped: no request waits for an answer";
        return;
    }
    if (error != 0) {
        m_open = false;
        m_errorText = WSocketErrorDesc(error);
        if (OnRequestDone)
            OnRequestDone(this, quint16(error));
        return;
    }
    if (n < 0)
        return;
    const QByteArrayView datagram(m_datagram.constData(), n);
    // Only the server asked may answer: the datagram must come from its address
    // and port, with the request's ID.
    if (fromPort != m_peerPort || fromAddr != m_peerAddr) {
        qCWarning(lcDns) << "datagram from" << fromAddr << fromPort << "dropped: not the server asked";
        return;
    }
    if (n < 2 || ((quint8(datagram[0]) << 8) | quint8(datagram[1])) != m_requestId) {
        qCWarning(lcDns) << "datagram dropped: not the ID of the open request" << m_requestId;
        return;
    }
    // Short datagrams and queries are ignored: the request stays open.
    if (!dns::DecodeResponse(datagram, m_r))
        return;
    m_open = false;
    m_receivedLen = n;
    m_responseLen = qMin(n, int(dns::BufferSize));
    // Into the room of the last response, unless a caller still holds that one.
    m_responseBuf.resize(m_responseLen);
    memcpy(m_responseBuf.data(), datagram.data(), size_t(m_responseLen));
    if (OnRequestDone)
        OnRequestDone(this, 0);
}

bool TDnsQuery::AnswerMalformed(int i) const {
    return i >= 0 && i < m_r.AnswerCount && m_r.Answers[size_t(i)].Malformed;
}

QString TDnsQuery::GetAnswerName(int i) const {
    return i >= 0 && i < dns::MaxAnswers ? m_r.Answers[size_t(i)].Name : QString();
}

quint16 TDnsQuery::GetAnswerType(int i) const {
    return i >= 0 && i < dns::MaxAnswers ? m_r.Answers[size_t(i)].Type : 0;
}

quint16 TDnsQuery::GetAnswerClass(int i) const {
    return i >= 0 && i < dns::MaxAnswers ? m_r.Answers[size_t(i)].Class : 0;
}

qint32 TDnsQuery::GetAnswerTTL(int i) const {
    return i >= 0 && i < dns::MaxAnswers ? m_r.Answers[size_t(i)].TTL : 0;
}

int TDnsQuery::GetAnswerTag(int i) const {
    // Past the decoded answers there is no record, so no data either.
    return i >= 0 && i < m_r.AnswerCount ? m_r.Answers[size_t(i)].Tag : -1;
}

quint32 TDnsQuery::GetAddress(int i) const {
    return i >= 0 && i < dns::MaxAddresses ? m_r.Addresses[size_t(i)] : 0;
}

QString TDnsQuery::GetAddress6(int i) const {
    return i >= 0 && i < m_r.Address6Count && i < dns::MaxAddresses6
               ? dns::Address6Text(m_r.Addresses6[size_t(i)])
               : QString();
}

quint16 TDnsQuery::GetMXPreference(int i) const {
    return i >= 0 && i < dns::MaxMX ? m_r.MXPreference[size_t(i)] : 0;
}

QString TDnsQuery::GetMXExchange(int i) const {
    return i >= 0 && i < dns::MaxMX ? m_r.MXExchange[size_t(i)] : QString();
}

QString TDnsQuery::GetHostname(int i) const {
    return i >= 0 && i < dns::MaxPTR ? m_r.Hostname[size_t(i)] : QString();
}

namespace dns {

QString NotFoundText(int error, const QString &reason) {
    return QStringLiteral("Not found, ERROR #") + QString::number(error) + QStringLiteral(": ") +
           (reason.isEmpty() ? WSocketErrorDesc(error) : reason);
}

} // namespace dns
