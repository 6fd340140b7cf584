#include "icmp/Ping.h"

#include "core/LogCategories.h"
#include "icmp/ICMPException.h"
#include "net/Wsocket.h"

#include <stdexcept>

TPing::TPing() : m_icmp(std::make_unique<TICMP>()) {
    m_icmp->OnDisplay = [this](TICMP *icmp, const QString &message) {
        if (OnDisplay)
            OnDisplay(this, icmp, message);
    };
    m_icmp->OnEchoRequest = [this](TICMP *icmp) {
        if (OnEchoRequest)
            OnEchoRequest(this, icmp);
    };
    m_icmp->OnEchoReply = [this](TICMP *icmp, int replies) {
        if (OnEchoReply)
            OnEchoReply(this, icmp, replies);
    };
}

std::unique_ptr<TPing> TPing::Create(QString *failure) {
    try {
        return std::make_unique<TPing>();
    } catch (const TICMPException &e) {
        qCWarning(lcIcmp) << "no ping component:" << e.StatusText();
        *failure = e.StatusText();
        return nullptr;
    }
}

TPing::~TPing() {
    CancelDnsLookup();
}

int TPing::Ping() {
    return m_icmp->Ping();
}

void TPing::SetAddress(const QString &address) {
    m_icmp->SetAddress(address);
}

QString TPing::GetAddress() const {
    return m_icmp->Address();
}

void TPing::SetSize(int size) {
    m_icmp->SetSize(size);
}

int TPing::GetSize() const {
    return m_icmp->Size();
}

void TPing::SetTimeout(int ms) {
    m_icmp->SetTimeout(ms);
}

int TPing::GetTimeout() const {
    return m_icmp->Timeout();
}

void TPing::SetTTL(int ttl) {
    m_icmp->SetTTL(quint8(ttl));
}

int TPing::GetTTL() const {
    return m_icmp->TTL();
}

void TPing::Setflags(int flags) {
    m_icmp->SetFlags(quint8(flags));
}

int TPing::Getflags() const {
    return m_icmp->Flags();
}

QvxIcmpEchoReply TPing::GetReply() const {
    return m_icmp->Reply();
}

int TPing::GetErrorCode() const {
    return m_icmp->LastError();
}

QString TPing::GetErrorString() const {
    return m_icmp->GetErrorString();
}

QString TPing::GetHostName() const {
    return m_icmp->HostName();
}

QString TPing::GetHostIP() const {
    return m_icmp->HostIP();
}

TIcmpAnswer TPing::GetAnswer() const {
    return m_icmp->Answer();
}

void TPing::SetFamily(TAddressFamily family) {
    m_icmp->SetFamily(family);
    if (m_lookup)
        m_lookup->SetFamily(family);
}

TAddressFamily TPing::GetFamily() const {
    return m_icmp->Family();
}

void TPing::DnsLookup(const QString &host) {
    if (!m_lookup) {
        m_lookup = std::make_unique<TWSocket>();
        m_lookup->SetFamily(m_icmp->Family());
        m_lookup->OnDnsLookupDone = [this](TWSocket *, int error) { LookupDone(error); };
    }
    m_dnsResult.clear();
    m_lookupPending = true;
    try {
        m_lookup->DnsLookup(host);
    } catch (const ESocketException &e) {
        m_lookupPending = false;
        qCWarning(lcIcmp) << "lookup of" << host << "refused:" << e.Message();
        throw std::runtime_error(
            QString(host + QStringLiteral(": can't start DNS lookup, error #") + QString::number(WSAEINVAL))
                .toStdString());
    }
}

void TPing::CancelDnsLookup() {
    if (m_lookupPending && m_lookup)
        m_lookup->CancelDnsLookup(); // completes through LookupDone(10004)
    m_lookupPending = false;
}

void TPing::LookupDone(int error) {
    m_lookupPending = false;
    if (error == 0)
        m_dnsResult = PreferIPv4(m_lookup->DnsResultList());
    if (OnDnsLookupDone)
        OnDnsLookupDone(this, quint16(error));
}
