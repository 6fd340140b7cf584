#include "dns/Dnsquery.h"

#include "net/Wsocket.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>

TDnsQuery::TDnsQuery(QObject *parent) : QObject(parent), m_socket(new TWSocket(this)) {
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

quint16 TDnsQuery::MXLookup(const QString &name) {
    return Lookup(name, dns::TypeMX);
}

quint16 TDnsQuery::PTRLookup(const QString &address) {
    return Lookup(dns::ReverseIP(address) + QStringLiteral(".in-addr.arpa"), dns::TypePTR);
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
    if (!dns::BuildRequest(m_requestId, name, qtype, m_request)) {
        // The previous request is abandoned as by any new one.
        m_socket->OnDataAvailable = nullptr;
        m_socket->Abort();
        m_responseLen = -1;
        PostFailure(WSAEINVAL);
        return m_requestId;
    }
    SendQuery();
    return m_requestId;
}

void TDnsQuery::SendQuery() {
    m_responseLen = -1;
    // A request still waiting for its answer is abandoned with its socket.
    m_socket->OnDataAvailable = nullptr;
    m_socket->Abort();
    m_socket->OnDataAvailable = [this](TWSocket *sender, int error) { WSocketDataAvailable(sender, error); };
    m_socketFailed = false;
    m_socket->SetProto(QStringLiteral("udp"));
    m_socket->SetPort(m_port);
    m_socket->SetAddr(m_addr);
    m_socket->Connect();
    if (!m_socketFailed && m_socket->State() == wsConnected)
        m_socket->Send(m_request.constData(), int(m_request.size()));
    if (m_socketFailed || m_socket->State() != wsConnected) {
        const int code = m_socket->LastError() ? m_socket->LastError() : WSAEINVAL;
        m_socket->OnDataAvailable = nullptr;
        m_socket->Abort();
        PostFailure(code);
    }
}

void TDnsQuery::PostFailure(int error) {
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation, error] {
            if (generation == m_generation && OnRequestDone)
                OnRequestDone(this, quint16(error));
        },
        Qt::QueuedConnection);
}

void TDnsQuery::WSocketDataAvailable(TWSocket *sender, int error) {
    char buffer[dns::BufferSize];
    const int n = sender->Receive(buffer, sizeof buffer);
    if (error == 0 && n < 0 && sender->LastError() != WSAEWOULDBLOCK)
        error = sender->LastError(); // for example 10061 when nothing listens on
                                     // the server's port
    if (error != 0) {
        if (OnRequestDone)
            OnRequestDone(this, quint16(error));
        return;
    }
    const QByteArrayView datagram(buffer, qMax(n, 0));
    // Short datagrams and queries are ignored: the request stays open.
    if (!dns::DecodeResponse(datagram, m_r))
        return;
    m_responseLen = n;
    m_responseBuf = datagram.toByteArray();
    if (OnRequestDone)
        OnRequestDone(this, 0);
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

quint16 TDnsQuery::GetMXPreference(int i) const {
    return i >= 0 && i < dns::MaxMX ? m_r.MXPreference[size_t(i)] : 0;
}

QString TDnsQuery::GetMXExchange(int i) const {
    return i >= 0 && i < dns::MaxMX ? m_r.MXExchange[size_t(i)] : QString();
}

QString TDnsQuery::GetHostname(int i) const {
    return i >= 0 && i < dns::MaxPTR ? m_r.Hostname[size_t(i)] : QString();
}
