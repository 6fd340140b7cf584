#include "notify/NetSendClient.h"

#include "core/LogCategories.h"
#include "net/ByteReader.h"
#include "net/Wsocket.h"
#include "notify/CodePage850.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSysInfo>
#include <QTimer>

#include <arpa/inet.h>

namespace {

// RFC 1002 4.3.1: session packet types.
constexpr quint8 SessionMessage = 0x00;
constexpr quint8 SessionRequest = 0x81;
constexpr quint8 PositiveResponse = 0x82;
constexpr quint8 NegativeResponse = 0x83;
constexpr quint8 RetargetResponse = 0x84;
constexpr quint8 SessionKeepAlive = 0x85;

// SMB commands of the messenger service.
constexpr quint8 SmbSendStart = 0xD5; // originator and destination; answers a group id
constexpr quint8 SmbSendEnd = 0xD6;   // the group id
constexpr quint8 SmbSendText = 0xD7;  // the group id and one block of text

// NetBIOS name suffixes: the messenger service, and the server service that
// the wildcard name stands for.
constexpr quint8 MessengerSuffix = 0x03;
constexpr quint8 ServerSuffix = 0x20;
constexpr quint8 WorkstationSuffix = 0x00;

// No answer of the receiver is anywhere near this long.
constexpr qsizetype MaxReceived = 4096;
// Names in the send-start request, in bytes.
constexpr qsizetype MaxNameBytes = 63;

void AppendLE16(QByteArray &out, quint16 value) {
    out += char(value & 0xFF);
    out += char(value >> 8);
}

// A name as the request carries it: the code page, no NUL (which would end
// it), at most MaxNameBytes.
QByteArray RequestName(const QString &name) {
    QByteArray bytes = ToCodePage850(name);
    bytes.replace('\0', "");
    return bytes.left(MaxNameBytes);
}

// The NetBIOS name of a host: its first label, upper case, 15 characters.
QString NetBiosName(const QString &host) {
    QString name = host.section(QLatin1Char('.'), 0, 0).toUpper().left(15);
    for (QChar &c : name)
        if (c.unicode() < 0x21 || c.unicode() > 0x7E)
            c = QLatin1Char('_');
    return name.isEmpty() ? QStringLiteral("QUORVIX") : name;
}

bool IsDottedAddress(const QString &text) {
    in_addr addr{};
    return !text.isEmpty() && inet_aton(text.toLatin1().constData(), &addr) != 0 &&
           std::all_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.isDigit() || c == QLatin1Char('.'); });
}

} // namespace

TNetSendClient::TNetSendClient(QObject *parent)
    : QObject(parent), m_socket(new TWSocket(this)), m_timer(new QTimer(this)) {
    // Notifications keep to IPv4, the addresses their settings were made for.
    m_socket->SetFamily(TAddressFamily::IPv4);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Still connecting: nobody took the attempt; connected: nobody answers.
        End(m_step == TStep::Lookup       ? nsNameNotResolved
            : m_step == TStep::Connecting ? nsNoConnection
                                          : nsTimeout);
    });
    const auto guarded = [this](const char *where, const std::function<void()> &step) {
        try {
            step();
        } catch (const std::exception &e) {
            qCWarning(lcNotify) << "network message," << where << ":" << e.what();
            End(nsBadReply);
        }
    };
    m_socket->OnDnsLookupDone = [this, guarded](TWSocket *, int error) {
        guarded("lookup", [&] { DnsLookupDone(error); });
    };
    m_socket->OnSessionConnected = [this, guarded](TWSocket *, int error) {
        guarded("connect", [&] { SessionConnected(error); });
    };
    m_socket->OnSessionClosed = [this, guarded](TWSocket *, int) {
        guarded("close", [&] { SessionClosed(); });
    };
    m_socket->OnDataAvailable = [this, guarded](TWSocket *, int) {
        guarded("receive", [&] { DataAvailable(); });
    };
    m_socket->OnError = [](TWSocket *socket) {
        qCDebug(lcNotify) << "network message socket:" << socket->LastErrorMessage();
    };
}

TNetSendClient::~TNetSendClient() {
    m_socket->OnSessionClosed = nullptr;
    m_socket->OnDnsLookupDone = nullptr;
}

QByteArray TNetSendClient::EncodeNetBiosName(const QString &name, quint8 suffix) {
    QByteArray raw = name.toLatin1().left(15).leftJustified(15, ' ');
    raw += char(suffix);
    QByteArray out;
    out += char(32);
    for (const char c : std::as_const(raw)) {
        out += char('A' + (quint8(c) >> 4));
        out += char('A' + (quint8(c) & 0x0F));
    }
    out += '\0'; // no scope
    return out;
}

quint16 TNetSendClient::Send(const QString &from, const QString &to, const QString &message, int timeoutMs) {
    m_to = to.trimmed();
    const QString sender = from.isEmpty() ? NetBiosName(QSysInfo::machineHostName()) : from;
    m_from = RequestName(sender);
    m_toName = RequestName(m_to);
    m_text = ToCodePage850(message).left(MaxMessageBytes);
    m_sent = 0;
    m_received.clear();
    m_status = nsOk;
    m_ended = false;
    m_step = TStep::Lookup;
    m_timer->start(std::max(timeoutMs, 1));

    // A dotted address completes before DnsLookup returns; an empty host
    // fails there too.
    m_socket->DnsLookup(m_to);
    if (!m_ended) {
        QEventLoop loop;
        m_loop = &loop;
        loop.exec();
        m_loop = nullptr;
    }
    return m_status;
}

void TNetSendClient::Abort() {
    End(nsStopped);
}

void TNetSendClient::End(quint16 status) {
    if (m_ended)
        return;
    m_ended = true;
    m_status = status;
    if (status != nsOk)
        qCDebug(lcNotify) << "network message to" << m_to << "ends with status" << status << "at step"
                          << int(m_step);
    m_step = TStep::Idle;
    m_timer->stop();
    // Drops a lookup still under way, and the connection.
    m_socket->Abort();
    if (m_loop)
        m_loop->quit();
}

void TNetSendClient::DnsLookupDone(int error) {
    if (m_step != TStep::Lookup)
        return;
    if (error || m_socket->DnsResult().isEmpty())
        return End(nsNameNotResolved);
    m_step = TStep::Connecting;
    m_socket->SetAddr(m_socket->DnsResult());
    m_socket->SetPort(Port);
    m_socket->SetProto(QStringLiteral("tcp"));
    m_socket->Connect();
    if (m_step == TStep::Connecting && m_socket->State() == wsClosed)
        End(nsNoConnection);
}

void TNetSendClient::SessionConnected(int error) {
    if (m_step != TStep::Connecting)
        return;
    if (error)
        return End(nsNoConnection);
    // RFC 1002 4.3.2: the session request names the called and the calling
    // end. A name is called at its messenger service; a bare address at the
    // wildcard server name, which a receiver takes for its own.
    const bool address = IsDottedAddress(m_to);
    const QByteArray called = address ? EncodeNetBiosName(QStringLiteral("*SMBSERVER"), ServerSuffix)
                                      : EncodeNetBiosName(NetBiosName(m_to), MessengerSuffix);
    const QByteArray calling = EncodeNetBiosName(NetBiosName(QSysInfo::machineHostName()), WorkstationSuffix);
    QByteArray request;
    request += char(SessionRequest);
    request += char(0);
    request += char((called.size() + calling.size()) >> 8);
    request += char((called.size() + calling.size()) & 0xFF);
    request += called + calling;
    m_step = TStep::Session;
    m_socket->SendStr(request);
}

void TNetSendClient::SessionClosed() {
    if (m_ended || m_step == TStep::Connecting || m_step == TStep::Lookup)
        return;
    End(m_step == TStep::Session ? nsSessionRefused : nsBadReply);
}

void TNetSendClient::DataAvailable() {
    char buffer[MaxReceived];
    const int n = m_socket->Receive(buffer, int(MaxReceived - m_received.size()));
    if (n <= 0 || m_ended)
        return;
    m_received.append(buffer, n);
    // RFC 1002 4.3.1: type, flags (bit 0 extends the length), length.
    while (!m_ended) {
        TByteReader reader(m_received);
        quint8 type = 0;
        quint8 flags = 0;
        quint16 length = 0;
        if (!reader.U8(type) || !reader.U8(flags) || !reader.U16(length))
            break;
        const qsizetype total = 4 + ((qsizetype(flags & 1) << 16) | length);
        if (total > MaxReceived)
            return End(nsBadReply);
        QByteArray payload;
        if (!reader.Bytes(total - 4, payload))
            break;
        m_received.remove(0, total);
        HandleMessage(type, payload);
    }
    if (!m_ended && m_received.size() >= MaxReceived)
        End(nsBadReply);
}

void TNetSendClient::HandleMessage(quint8 type, const QByteArray &payload) {
    if (type == SessionKeepAlive)
        return;
    if (m_step == TStep::Session) {
        if (type == PositiveResponse) {
            // The originator and the destination, each as an ASCII buffer
            // (format 0x04) ending in NUL.
            m_step = TStep::Start;
            return SendSmb(SmbSendStart, {}, '\x04' + m_from + '\0' + '\x04' + m_toName + '\0');
        }
        if (type == NegativeResponse || type == RetargetResponse) {
            quint8 reason = 0;
            TByteReader(payload).U8(reason);
            qCDebug(lcNotify) << "network message to" << m_to << "session refused, reason" << reason;
            return End(nsSessionRefused);
        }
        return End(nsBadReply);
    }
    if (type != SessionMessage)
        return End(nsBadReply);
    HandleSmbReply(payload);
}

// An SMB reply: its 32-byte header (protocol, command, status, flags, ids),
// the parameter words and the data bytes.
void TNetSendClient::HandleSmbReply(const QByteArray &payload) {
    TByteReader reader(payload);
    QByteArray protocol;
    quint8 command = 0;
    quint32 status = 0;
    quint8 wordCount = 0;
    if (!reader.Bytes(4, protocol) || protocol != QByteArrayLiteral("\xFFSMB") || !reader.U8(command) ||
        !reader.U32LE(status) || !reader.Skip(23) || !reader.U8(wordCount))
        return End(nsBadReply);
    const quint8 expected = m_step == TStep::Start  ? SmbSendStart
                            : m_step == TStep::Text ? SmbSendText
                                                    : SmbSendEnd;
    if (command != expected)
        return End(nsBadReply);
    // A non-zero status (an NT status or a DOS error class and code) is a
    // refusal: a receiver without messenger says so at send-start.
    if (status != 0) {
        qCDebug(lcNotify) << "network message to" << m_to << "refused, status" << Qt::hex << status;
        return End(nsMessageRefused);
    }
    switch (m_step) {
    case TStep::Start: {
        // The message group id, when the receiver gives one (smbd does
        // not), goes back with each later request as it came.
        quint8 low = 0;
        quint8 high = 0;
        m_groupId = 0;
        if (wordCount >= 1 && reader.U8(low) && reader.U8(high))
            m_groupId = quint16(low | (high << 8));
        m_step = TStep::Text;
        return SendNextBlock();
    }
    case TStep::Text:
        return SendNextBlock();
    case TStep::End:
        return End(nsOk);
    default:
        return End(nsBadReply);
    }
}

// The text in blocks of BlockBytes (format 0x01, a 16-bit length), then the
// end of the message.
void TNetSendClient::SendNextBlock() {
    QByteArray words;
    AppendLE16(words, m_groupId);
    if (m_sent < m_text.size()) {
        const QByteArray block = m_text.mid(m_sent, BlockBytes);
        m_sent += block.size();
        QByteArray bytes;
        bytes += '\x01';
        AppendLE16(bytes, quint16(block.size()));
        bytes += block;
        m_step = TStep::Text;
        return SendSmb(SmbSendText, words, bytes);
    }
    m_step = TStep::End;
    SendSmb(SmbSendEnd, words, {});
}

void TNetSendClient::SendSmb(quint8 command, const QByteArray &words, const QByteArray &bytes) {
    QByteArray smb = QByteArrayLiteral("\xFFSMB");
    smb += char(command);
    smb += QByteArray(4, '\0');  // status
    smb += char(0x08);           // flags: names are caseless
    AppendLE16(smb, 0);          // flags2: DOS error codes, 8-bit strings
    smb += QByteArray(12, '\0'); // high process id, signature, reserved
    AppendLE16(smb, 0);          // tree id
    AppendLE16(smb, quint16(QCoreApplication::applicationPid() & 0xFFFF));
    AppendLE16(smb, 0); // user id
    AppendLE16(smb, ++m_mid);
    smb += char(words.size() / 2);
    smb += words;
    AppendLE16(smb, quint16(bytes.size()));
    smb += bytes;
    QByteArray packet;
    packet += char(SessionMessage);
    packet += char((smb.size() >> 16) & 1);
    packet += char((smb.size() >> 8) & 0xFF);
    packet += char(smb.size() & 0xFF);
    m_socket->SendStr(packet + smb);
}
