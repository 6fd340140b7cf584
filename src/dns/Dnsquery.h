#pragma once

#include "dns/DnsCodec.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class TWSocket;
class TDnsQuery;

// Request done: error 0 when a response was received and decoded, else the
// socket error code (Windows Sockets numbering) of what failed.
using TDnsRequestDone = std::function<void(TDnsQuery *Sender, quint16 Error)>;

// A small DNS client: one A, AAAA, MX or PTR question per request, sent in one
// UDP datagram to Addr:Port (Addr an IPv4 or IPv6 address, or a name), the response decoded into the tables
// below, then OnRequestDone. One request at a time: a new one abandons an answer still due. No time-out of
// its own; its users time requests out.
//
// An answer is believed only from the server asked: a datagram counts when it
// comes from Addr:Port, carries the open request's ID and is a response; the
// first such one closes the request, and everything else (a forged sender, a
// wrong ID, a duplicate, a flood after the answer) is dropped with a log line.
//
// It lives on the thread that creates it: its socket's events and
// OnRequestDone run there, while that thread dispatches its events. A lookup
// started from another thread is carried out on the owning thread (a blocking
// call), so that thread must be dispatching.
class TDnsQuery final : public QObject {
    Q_OBJECT

public:
    explicit TDnsQuery(QObject *parent = nullptr);
    ~TDnsQuery() override;
    Q_DISABLE_COPY_MOVE(TDnsQuery)

    QString Port() const { return m_port; }
    void SetPort(const QString &port) { m_port = port; }
    QString Addr() const { return m_addr; }
    void SetAddr(const QString &addr) { m_addr = addr; }

    // Each sends one request and returns its ID: the counter starts at an
    // unpredictable value in every component, so that an off-path forger
    // cannot know the ID of a first request, and adds 1 per request (wrapping
    // from 65535 to 0). A name that cannot be sent (an empty label inside it, a
    // label over 63 octets, over 255 octets in all) is refused without
    // sending: the previous request is abandoned all the same, and
    // OnRequestDone follows with 10022 (invalid argument).
    quint16 ALookup(const QString &name);
    // The IPv6 addresses of a name (QTYPE 28, RFC 3596).
    quint16 AAAALookup(const QString &name);
    quint16 MXLookup(const QString &name);
    // PTR question for ReverseIP(address) + ".in-addr.arpa", or for an IPv6
    // address its nibbles under ".ip6.arpa" (dns::ReverseLookupName).
    quint16 PTRLookup(const QString &address);

    TDnsRequestDone OnRequestDone;

    // The last request sent (header and question).
    QByteArray RequestBuf() const { return m_request; }
    // -1 from the moment a request is sent, else the size of the last decoded
    // response.
    int ResponseLen() const { return m_responseLen; }
    // The bytes of the last decoded response.
    QByteArray GetResponseBuf() const { return m_responseBuf; }
    // Size of the datagram the last response came in: above ResponseLen when it
    // was longer than the response buffer.
    int ReceivedLen() const { return m_receivedLen; }
    // In words, what is wrong with the last response (malformed records, cut
    // short, truncated to the buffer); empty when nothing is.
    QString ResponseProblems() const;
    // In words, why the last request failed (OnRequestDone with an error).
    QString ErrorText() const { return m_errorText; }

    // Fields of the last decoded response.
    quint16 ID() const { return m_r.ID; }
    int ResponseCode() const { return m_r.ResponseCode; }
    int OpCode() const { return m_r.OpCode; }
    bool Authoritative() const { return m_r.Authoritative; }
    bool Truncation() const { return m_r.Truncation; }
    bool RecursionAvailable() const { return m_r.RecursionAvailable; }
    quint16 QDCount() const { return m_r.QDCount; }
    // As the header says; a hostile header may claim more than was decoded.
    quint16 ANCount() const { return m_r.ANCount; }
    quint16 NSCount() const { return m_r.NSCount; }
    quint16 ARCount() const { return m_r.ARCount; }
    QString QuestionName() const { return m_r.QuestionName; }
    quint16 QuestionType() const { return m_r.QuestionType; }
    quint16 QuestionClass() const { return m_r.QuestionClass; }
    // Answer records actually decoded (at most 50 and at most ANCount).
    int AnswerCount() const { return m_r.AnswerCount; }
    // The whole decoded response.
    const dns::TDnsResponse &Response() const { return m_r; }

    // Per answer, index 0..49; outside it (or past the decoded answers) 0 or
    // empty.
    QString GetAnswerName(int i) const;
    quint16 GetAnswerType(int i) const;
    quint16 GetAnswerClass(int i) const;
    qint32 GetAnswerTTL(int i) const;
    // Index of the answer's data in its type's table, -1 when not stored.
    int GetAnswerTag(int i) const;
    // The answer's name or data could not be decoded: not an answer to trust.
    bool AnswerMalformed(int i) const;
    // A table (0..49): the address as a number (198.51.100.1 = 0xC6336401), 0
    // outside.
    quint32 GetAddress(int i) const;
    int AddressCount() const { return m_r.AddressCount; }
    // AAAA table (0..49): the address in its RFC 5952 form, empty outside.
    QString GetAddress6(int i) const;
    int Address6Count() const { return m_r.Address6Count; }
    // MX table (0..49).
    quint16 GetMXPreference(int i) const;
    QString GetMXExchange(int i) const;
    int MXCount() const { return m_r.MXCount; }
    // PTR table (0..9).
    QString GetHostname(int i) const;
    int PTRCount() const { return m_r.PTRCount; }

private:
    quint16 Lookup(const QString &name, quint16 qtype);
    void SendQuery();
    void WSocketDataAvailable(TWSocket *sender, int error);
    // Raises OnRequestDone with `error` later, unless another request came first.
    void PostFailure(int error, const QString &reason);
    // Words for a server that the socket could not use.
    QString ServerRefusal() const;

    QString m_port = QStringLiteral("53");
    QString m_addr;
    // The ID of the last request; unpredictable at construction.
    quint16 m_requestId = 0;
    QByteArray m_request;
    int m_responseLen = 0;
    int m_receivedLen = 0;
    QByteArray m_responseBuf;
    QString m_errorText;
    // A request waits for its answer: set when sent, cleared by the answer or a failure.
    bool m_open = false;
    dns::TDnsResponse m_r;
    // Counts requests, so a failure posted for one is not raised for a later one.
    quint64 m_generation = 0;
    bool m_socketFailed = false;
    TWSocket *m_socket = nullptr;
    // The server the socket was connected to, as set and as its address and
    // port, which every answer must come from.
    QString m_socketAddr;
    QString m_socketPort;
    QString m_peerAddr;
    quint16 m_peerPort = 0;
    // Where a datagram is read: room for the largest one, kept between answers.
    static constexpr qsizetype kDatagramRoom = 65536;
    QByteArray m_datagram;
};

namespace dns {

// The DNS tab's text for a failed request: "Not found, ERROR #" and the code,
// then the reason in words (the socket layer's description of the code when
// none is given).
QString NotFoundText(int error, const QString &reason = QString());

} // namespace dns
