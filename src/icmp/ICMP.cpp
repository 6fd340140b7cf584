#include "icmp/ICMP.h"

#include "core/LogCategories.h"
#include "icmp/ICMPException.h"
#include "icmp/IcmpErrors.h"
#include "icmp/IcmpLibrary.h"
#include "net/ByteReader.h"
#include "net/Wsocket.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int RecordSize = int(sizeof(QvxIcmpEchoReply));

int SystemResolve(const QString &name, quint32 *address, QString *officialName) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_RAW;
    hints.ai_flags = AI_CANONNAME;
    addrinfo *list = nullptr;
    const int rc = getaddrinfo(name.toUtf8().constData(), nullptr, &hints, &list);
    if (rc != 0)
        return WSocketErrorFromGai(rc, errno);
    *address = reinterpret_cast<const sockaddr_in *>(list->ai_addr)->sin_addr.s_addr;
    *officialName = list->ai_canonname ? QString::fromUtf8(list->ai_canonname) : name;
    freeaddrinfo(list);
    return 0;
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
    if (m_handle != QVX_ICMP_INVALID_HANDLE && !m_library->CloseHandle(m_handle))
        qCWarning(lcIcmp) << "closing the echo handle failed";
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

void TICMP::ResolveAddr() {
    m_ipAddress = IcmpNoAddress;
    quint32 address = 0;
    if (ParseDottedAddress(m_addressText, &address)) {
        m_hostName = m_addressText;
    } else {
        QString official;
        const int err = m_resolver(m_addressText, &address, &official);
        if (err != 0) {
            m_lastError = err;
            Display(QStringLiteral("Unable to resolve ") + m_addressText);
            return;
        }
        m_hostName = official;
    }
    m_ipAddress = address;
    m_hostIP = DottedAddress(address);
    m_addressResolved = true;
}

int TICMP::Ping() {
    m_lastError = 0;
    if (!m_addressResolved)
        ResolveAddr();
    if (m_ipAddress == IcmpNoAddress) {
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
    QByteArray reply(m_size + RecordSize, '\0');
    m_reply = QvxIcmpEchoReply{};
    m_replyData.clear();
    if (OnEchoRequest)
        OnEchoRequest(this);
    QvxIcmpOptions options{};
    options.Ttl = m_ttl;
    options.Flags = m_flags;
    const quint32 replies =
        m_library->SendEcho(m_handle, m_ipAddress, request.constData(), quint16(m_size), &options,
                            reply.data(), quint32(reply.size()), quint32(qMax(m_timeout, 0)));
    m_lastError = errno; // the service leaves this call's status there
    ReadReply(reply);
    const int result = int(qMin(replies, 1u));
    if (OnEchoReply)
        OnEchoReply(this, result);
    return result;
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
    if (record.DataSize > 0) {
        QByteArrayView data;
        if (record.Data < quint32(RecordSize) || !r.Seek(qsizetype(record.Data)) ||
            !r.View(record.DataSize, data)) {
            qCWarning(lcIcmp) << "echoed data outside the reply buffer: offset" << record.Data << "size"
                              << record.DataSize;
            record.DataSize = 0;
        } else {
            m_replyData = data.toByteArray();
        }
    }
    m_reply = record;
}

QString TICMP::GetErrorString() const {
    return IcmpErrorString(m_lastError);
}
