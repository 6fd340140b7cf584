#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QEventLoop;
class QTimer;
class TWSocket;

// Outcomes of a network message, as its 16-bit status. 0 only when the
// receiver acknowledged the end of the message.
enum TNetSendStatus : quint16 {
    nsOk = 0,
    // The channel cannot be used at all (never on this system).
    nsNotAvailable = 1,
    // The host name or address gave no address (an empty one included).
    nsNameNotResolved = 2,
    // No connection to the session service: refused, unreachable, or no
    // answer to the attempt within the bound.
    nsNoConnection = 3,
    // The session service turned the session down.
    nsSessionRefused = 4,
    // The receiver refused the message (no messenger there).
    nsMessageRefused = 5,
    // Connected, but the receiver did not answer within the bound.
    nsTimeout = 6,
    // Stopped before the receiver acknowledged the message.
    nsStopped = 7,
    // The receiver closed the connection or answered with something that is
    // no reply to the request.
    nsBadReply = 8,
};

// One network message to a named host: a NetBIOS session (RFC 1002) over TCP
// port 139, then the SMB messenger requests send-start, one send-text per
// block of the text and send-end, each answered by the receiver. Runs on the
// calling thread, serving its events until the exchange is over.
class TNetSendClient final : public QObject {
public:
    explicit TNetSendClient(QObject *parent = nullptr);
    ~TNetSendClient() override;
    Q_DISABLE_COPY_MOVE(TNetSendClient)

    // The longest text sent, in bytes of the code page; the rest is dropped.
    static constexpr int MaxMessageBytes = 1600;
    // Text bytes per send-text request.
    static constexpr int BlockBytes = 127;
    // The session service's port.
    QString Port = QStringLiteral("139");

    // Sends `message` from `from` (the local host name when empty) to the
    // host `to` (a name or a dotted address) and returns the status; the whole
    // exchange takes at most `timeoutMs`.
    quint16 Send(const QString &from, const QString &to, const QString &message, int timeoutMs);
    // Ends a Send under way with nsStopped; from the thread of the client.
    void Abort();

    // The first-level encoded NetBIOS name (RFC 1001 14.1) of `name` with its
    // suffix byte, as it goes into the session request.
    static QByteArray EncodeNetBiosName(const QString &name, quint8 suffix);

private:
    enum class TStep { Idle, Lookup, Connecting, Session, Start, Text, End };

    void DnsLookupDone(int error);
    void SessionConnected(int error);
    void SessionClosed();
    void DataAvailable();
    void HandleMessage(quint8 type, const QByteArray &payload);
    void HandleSmbReply(const QByteArray &payload);
    void SendSmb(quint8 command, const QByteArray &words, const QByteArray &bytes);
    void SendNextBlock();
    void End(quint16 status);

    TWSocket *m_socket;
    QTimer *m_timer;
    QEventLoop *m_loop = nullptr;
    TStep m_step = TStep::Idle;
    quint16 m_status = nsOk;
    bool m_ended = true;

    QString m_to;
    QByteArray m_from;
    QByteArray m_toName;
    QByteArray m_text;
    qsizetype m_sent = 0;
    quint16 m_groupId = 0;
    quint16 m_mid = 0;
    QByteArray m_received;
};
