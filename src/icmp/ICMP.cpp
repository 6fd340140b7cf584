#include "icmp/ICMP.h"

#include "core/LogCategories.h"
#include "icmp/ICMPException.h"
#include "icmp/IcmpErrors.h"
#include "icmp/IcmpLibrary.h"
#include "icmp/IcmpReplyDetail.h"
#include "net/ByteReader.h"
#include "net/Wsocket.h"

#include <QFile>

#include <vector>

#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int RecordSize = int(sizeof(QvxIcmpEchoReply));
constexpr int Record6Size = int(sizeof(QvxIcmp6EchoReply));

int SystemResolve(const QString &name, TAddressFamily family, TSocketAddress *address,
                  QString *officialName) {
    addrinfo hints{};
    hints.ai_family = FamilyHint(family);
    hints.ai_socktype = SOCK_RAW;
    hints.ai_flags = AI_CANONNAME;
    addrinfo *list = nullptr;
    const int rc = getaddrinfo(name.toUtf8().constData(), nullptr, &hints, &list);
    if (rc != 0)
        return WSocketErrorFromGai(rc, errno);
    // The IPv4 address when there is one, as the tools were always given.
    const addrinfo *chosen = nullptr;
    for (const addrinfo *ai = list; ai && !chosen; ai = ai->ai_next)
        if (ai->ai_family == AF_INET)
            chosen = ai;
    for (const addrinfo *ai = list; ai && !chosen; ai = ai->ai_next)
        if (FamilyAllowed(family, ai->ai_family))
            chosen = ai;
    if (chosen) {
        *address = TSocketAddress::FromRaw(chosen->ai_addr, chosen->ai_addrlen);
        // The first entry carries the official name.
        *officialName = list->ai_canonname ? QString::fromUtf8(list->ai_canonname) : name;
    }
    freeaddrinfo(list);
    return chosen ? 0 : WSAHOST_NOT_FOUND;
}

// The numbers of the groups that net.ipv4.ping_group_range admits, as the
// kernel shows them ("1 0" admits none).
QString PingGroupRange() {
    QFile file(QStringLiteral("/proc/sys/net/ipv4/ping_group_range"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll()).simplified();
}

TICMPException NoHandle(int err) {
    const QString group = QString::number(getegid());
    const QString program = TIcmpLibrary::ProgramPath();
    QString reason;
    if (err == EACCES || err == EPERM) {
        const QString range = PingGroupRange();
        reason = QStringLiteral("ICMP datagram sockets are not open to group ") + group +
                 (range.isEmpty()
                      ? QString()
                      : QStringLiteral(" (net.ipv4.ping_group_range is \"") + range + QStringLiteral("\")")) +
                 QStringLiteral(" and the program may not open raw sockets (CAP_NET_RAW)");
    } else {
        reason = QString::fromLocal8Bit(strerror(err));
    }
    const QString remedy = QStringLiteral("Either admit your group to ICMP datagram sockets: sysctl -w "
                                          "net.ipv4.ping_group_range=\"") +
                           group + QLatin1Char(' ') + group + QStringLiteral("\" (or a range that holds ") +
                           group +
                           QStringLiteral("), or give the program raw sockets: setcap cap_net_raw+ep ") +
                           (program.isEmpty() ? QStringLiteral("<program>") : program);
    return TICMPException(QStringLiteral("Unable to get ping handle"), reason, remedy);
}

// Host-order fields of the record, as the service wrote them.
bool NativeU32(TByteReader &r, quint32 &value) {
    return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? r.U32LE(value) : r.U32(value);
}

bool NativeU16(TByteReader &r, quint16 &value) {
    return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? r.U16LE(value) : r.U16(value);
}

// The echoed data that a record places at `offset` of the reply buffer.
bool ReadEchoedData(TByteReader &r, quint32 offset, int recordSize, quint16 size, QByteArray &data) {
    QByteArrayView view;
    if (offset < quint32(recordSize) || !r.Seek(qsizetype(offset)) || !r.View(size, view)) {
        qCWarning(lcIcmp) << "echoed data outside the reply buffer: offset" << offset << "size" << size;
        return false;
    }
    data = view.toByteArray();
    return true;
}

} // namespace

TICMP::TICMP() : m_library(std::make_unique<TIcmpLibrary>()), m_resolver(SystemResolve) {
    m_handle = m_library->CreateFile();
    const int err = errno;
    if (m_handle == QVX_ICMP_INVALID_HANDLE) {
        qCWarning(lcIcmp) << "no echo socket:" << strerror(err);
        throw NoHandle(err);
    }
}

TICMP::~TICMP() {
    for (QvxIcmpHandle handle : {m_handle, m_handle6})
        if (handle != QVX_ICMP_INVALID_HANDLE && !m_library->CloseHandle(handle))
            qCWarning(lcIcmp) << "closing an echo handle failed";
}

QString TICMP::LibraryPath() const {
    return m_library->LoadedFrom();
}

void TICMP::Display(const QString &message) {
    if (OnDisplay)
        OnDisplay(this, message);
}

void TICMP::SetAddress(const QString &text) {
    if (text == m_addressText)
        return;
    m_addressText = text;
    m_addressResolved = false;
}

void TICMP::SetFamily(TAddressFamily family) {
    if (family == m_family)
        return;
    m_family = family;
    m_addressResolved = false;
}

void TICMP::SetSourceAddress6(const QString &address) {
    TSocketAddress source;
    if (!address.isEmpty() && (!ParseLiteral(HostText(address), &source) || source.Family() != AF_INET6)) {
        qCWarning(lcIcmp) << "not an IPv6 source address:" << address;
        source = TSocketAddress();
    }
    m_source6 = source;
}

bool TICMP::ResolveLiteral(TSocketAddress *address) {
    quint32 dotted = 0;
    if (ParseDottedAddress(m_addressText, &dotted)) {
        *address = TSocketAddress::FromIPv4(in_addr{dotted});
        return true;
    }
    const QString literal = HostText(m_addressText);
    return literal.contains(QLatin1Char(':')) && ParseLiteral(literal, address) &&
           address->Family() == AF_INET6;
}

void TICMP::ResolveAddr() {
    m_ipAddress = IcmpNoAddress;
    m_target = TSocketAddress();
    TSocketAddress address;
    if (ResolveLiteral(&address)) {
        if (!FamilyAllowed(m_family, address.Family())) {
            m_lastError = WSAEAFNOSUPPORT; // an address of the other family
            Display(QStringLiteral("Unable to resolve ") + m_addressText);
            return;
        }
        m_hostName = m_addressText;
    } else {
        QString official;
        const int err = m_resolver(m_addressText, m_family, &address, &official);
        if (err != 0 || !FamilyAllowed(m_family, address.Family())) {
            m_lastError = err != 0 ? err : WSAHOST_NOT_FOUND;
            Display(QStringLiteral("Unable to resolve ") + m_addressText);
            return;
        }
        m_hostName = official;
    }
    m_target = address;
    if (address.Family() == AF_INET)
        m_ipAddress = reinterpret_cast<const sockaddr_in *>(address.Raw())->sin_addr.s_addr;
    m_hostIP = AddressText(address);
    m_addressResolved = true;
}

int TICMP::Ping() {
    m_lastError = 0;
    if (!m_addressResolved)
        ResolveAddr();
    if (!m_addressResolved || (m_target.Family() == AF_INET && m_ipAddress == IcmpNoAddress)) {
        m_lastError = QVX_ICMP_BAD_DESTINATION;
        Display(QStringLiteral("Invalid host address"));
        return 0;
    }
    if (m_size < 0 || m_size > 0xFFFF) {
        // The service takes a 16-bit size.
        m_lastError = QVX_ICMP_BAD_REQUEST;
        return 0;
    }
    QByteArray request(m_size, ' ');
    std::memcpy(request.data(), EchoText, size_t(qMin(m_size, EchoTextLength)));
    QByteArray reply;
    m_reply = QvxIcmpEchoReply{};
    m_reply6 = QvxIcmp6EchoReply{};
    m_answer = TIcmpAnswer{};
    m_replyData.clear();
    if (OnEchoRequest)
        OnEchoRequest(this);
    QvxIcmpOptions options{};
    options.Ttl = m_ttl;
    options.Flags = m_flags;
    const quint32 replies = IPv6() ? SendEcho6(request, reply, options) : SendEcho4(request, reply, options);
    const int result = int(qMin(replies, 1u));
    if (OnEchoReply)
        OnEchoReply(this, result);
    return result;
}

QList<TIcmpAnswer> TICMP::PingAll6(const TSocketAddress &destination) {
    QList<TIcmpAnswer> answers;
    m_lastError = 0;
    if (destination.Family() != AF_INET6 || m_size < 0 || m_size > 0xFFFF) {
        m_lastError = QVX_ICMP_BAD_REQUEST;
        return answers;
    }
    if (!OpenHandle6()) {
        m_lastError = QVX_ICMP_GENERAL_FAILURE;
        return answers;
    }
    QByteArray request(m_size, ' ');
    std::memcpy(request.data(), EchoText, size_t(qMin(m_size, EchoTextLength)));
    QvxIcmpOptions options{};
    options.Ttl = m_ttl;
    options.Flags = m_flags;
    // Room for every host of a busy link and its duplicates.
    std::vector<QvxIcmp6EchoReply> records(4096);
    const auto *source =
        m_source6.Family() == AF_INET6 ? reinterpret_cast<const sockaddr_in6 *>(m_source6.Raw()) : nullptr;
    const auto *to = reinterpret_cast<const sockaddr_in6 *>(destination.Raw());
    const quint32 count =
        m_library->SendEchoAll6(m_handle6, source, to, request.constData(), quint16(request.size()), &options,
                                records.data(), quint32(records.size()), quint32(qMax(m_timeout, 0)));
    m_lastError = errno; // the service leaves this call's status there
    for (quint32 i = 0; i < qMin<quint32>(count, quint32(records.size())); ++i)
        answers << AnswerOf(records[i], *to);
    return answers;
}

quint32 TICMP::SendEcho4(const QByteArray &request, QByteArray &reply, const QvxIcmpOptions &options) {
    reply = QByteArray(request.size() + RecordSize, '\0');
    const quint32 replies =
        m_library->SendEcho(m_handle, m_ipAddress, request.constData(), quint16(request.size()), &options,
                            reply.data(), quint32(reply.size()), quint32(qMax(m_timeout, 0)));
    m_lastError = errno; // the service leaves this call's status there
    ReadReply(reply);
    return replies;
}

bool TICMP::OpenHandle6() {
    if (m_handle6 != QVX_ICMP_INVALID_HANDLE)
        return true;
    m_handle6 = m_library->CreateFile6();
    const int err = errno;
    if (m_handle6 != QVX_ICMP_INVALID_HANDLE)
        return true;
    // The rights were there for IPv4, which the engine opened first: what
    // fails here is IPv6 itself (a kernel without it, for one).
    const TICMPException failure = NoHandle(err);
    qCWarning(lcIcmp) << "no ICMPv6 echo socket:" << strerror(err);
    Display(failure.StatusText());
    return false;
}

quint32 TICMP::SendEcho6(const QByteArray &request, QByteArray &reply, const QvxIcmpOptions &options) {
    if (!OpenHandle6()) {
        m_lastError = QVX_ICMP_GENERAL_FAILURE;
        m_reply.Status = m_reply6.Status = QVX_ICMP_GENERAL_FAILURE;
        m_answer.IPv6 = true;
        m_answer.Status = QVX_ICMP_GENERAL_FAILURE;
        return 0;
    }
    reply = QByteArray(request.size() + Record6Size, '\0');
    const auto *source =
        m_source6.Family() == AF_INET6 ? reinterpret_cast<const sockaddr_in6 *>(m_source6.Raw()) : nullptr;
    const quint32 replies = m_library->SendEcho6(
        m_handle6, source, reinterpret_cast<const sockaddr_in6 *>(m_target.Raw()), request.constData(),
        quint16(request.size()), &options, reply.data(), quint32(reply.size()), quint32(qMax(m_timeout, 0)));
    m_lastError = errno; // the service leaves this call's status there
    ReadReply6(reply);
    return replies;
}

void TICMP::ReadReply(const QByteArray &buffer) {
    TByteReader r(buffer);
    QvxIcmpEchoReply record{};
    // The address stays in network byte order, as in the record.
    const bool complete =
        NativeU32(r, record.Address) && NativeU32(r, record.Status) && NativeU32(r, record.RoundTripTime) &&
        NativeU16(r, record.DataSize) && NativeU16(r, record.Detail) && NativeU32(r, record.Data) &&
        r.U8(record.Options.Ttl) && r.U8(record.Options.Tos) && r.U8(record.Options.Flags) &&
        r.U8(record.Options.OptionsSize) && NativeU32(r, record.Options.OptionsData);
    if (!complete) {
        qCWarning(lcIcmp) << "reply buffer shorter than its record";
        return;
    }
    if (record.DataSize > 0 && !ReadEchoedData(r, record.Data, RecordSize, record.DataSize, m_replyData))
        record.DataSize = 0;
    m_reply = record;
    m_answer = AnswerOf(record, m_ipAddress);
}

void TICMP::ReadReply6(const QByteArray &buffer) {
    TByteReader r(buffer);
    QvxIcmp6EchoReply record{};
    QByteArray address;
    const bool complete = r.Bytes(16, address) && NativeU32(r, record.ScopeId) &&
                          NativeU32(r, record.Status) && NativeU32(r, record.RoundTripTime) &&
                          NativeU16(r, record.Micros) && NativeU16(r, record.DataSize) &&
                          NativeU32(r, record.Data) && NativeU32(r, record.Mtu) && r.U8(record.Type) &&
                          r.U8(record.Code) && r.U8(record.HopLimit) && r.U8(record.TrafficClass);
    if (!complete) {
        qCWarning(lcIcmp) << "reply buffer shorter than its IPv6 record";
        return;
    }
    std::memcpy(record.Address, address.constData(), sizeof record.Address);
    if (record.DataSize > 0 && !ReadEchoedData(r, record.Data, Record6Size, record.DataSize, m_replyData))
        record.DataSize = 0;
    m_reply6 = record;
    m_answer = AnswerOf(record, *reinterpret_cast<const sockaddr_in6 *>(m_target.Raw()));
    // What the IPv4 record can hold of it.
    m_reply.Status = record.Status;
    m_reply.RoundTripTime = record.RoundTripTime;
    m_reply.DataSize = record.DataSize;
    m_reply.Detail = record.Micros;
    m_reply.Options.Ttl = record.HopLimit;
    m_reply.Options.Tos = record.TrafficClass;
}

QString TICMP::GetErrorString() const {
    return IcmpErrorString(m_lastError);
}
