#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>

// The DNS message as TDnsQuery sends and keeps it (RFC 1035 4.1): one
// question out, a response decoded into typed tables. Pure functions, no
// socket, so the fuzzer and the corpus test drive exactly what the component
// runs on every datagram.
namespace dns {

constexpr int BufferSize = 512;   // request and response buffers (RFC 1035 2.3.4, UDP)
constexpr int HeaderSize = 12;    // ID, flags, four counts
constexpr int MaxAnswers = 50;    // answer records decoded; later ones are ignored
constexpr int MaxAddresses = 50;  // A table
constexpr int MaxAddresses6 = 50; // AAAA table
constexpr int MaxMX = 50;         // MX table
constexpr int MaxPTR = 10;        // PTR table

enum : quint16 {
    TypeA = 1,
    TypeCNAME = 5,
    TypePTR = 12,
    TypeMX = 15,
    TypeAAAA = 28, // RFC 3596
    ClassIN = 1,
};

// The address family a lookup asks for (an A or an AAAA question).
enum class TFamily { IPv4, IPv6 };

// An IPv6 address as its 16 octets, first octet first.
using TIPv6Address = std::array<quint8, 16>;

struct TDnsAnswer {
    QString Name;
    quint16 Type = 0;
    quint16 Class = 0;
    qint32 TTL = 0; // seconds; kept signed as the wire's 32 bits read as a signed number
    int Tag = -1;   // index of the data in its type's table, -1 when not stored
    // Its owner name (a pointer that does not go back, over 255 octets) or its
    // data (an address that is not 4 octets, a name that runs past RDATA) could
    // not be decoded: what was read of it is kept, but it is no answer to trust.
    bool Malformed = false;
};

struct TDnsResponse {
    quint16 ID = 0;
    quint8 ResponseCode = 0; // RCODE
    quint8 OpCode = 0;
    bool Authoritative = false;
    bool Truncation = false;
    bool RecursionAvailable = false;
    quint16 QDCount = 0;
    quint16 ANCount = 0; // as the header says; see AnswerCount for what was decoded
    quint16 NSCount = 0;
    quint16 ARCount = 0;
    QString QuestionName;
    quint16 QuestionType = 0;
    quint16 QuestionClass = 0;

    // Answers actually decoded: min(ANCount, 50), less when the data ends early.
    int AnswerCount = 0;
    // True when every answer that was to be decoded was whole.
    bool Complete = true;
    std::array<TDnsAnswer, MaxAnswers> Answers{};

    int AddressCount = 0;
    std::array<quint32, MaxAddresses> Addresses{}; // IPv4, as a number (198.51.100.1 = 0xC6336401)
    int Address6Count = 0;
    std::array<TIPv6Address, MaxAddresses6> Addresses6{}; // IPv6, the 16 octets in network order
    int MXCount = 0;
    std::array<quint16, MaxMX> MXPreference{};
    std::array<QString, MaxMX> MXExchange{};
    int PTRCount = 0;
    std::array<QString, MaxPTR> Hostname{};
};

// The dot-separated parts of `text` in reverse order, joined by "." (a leading
// "." that results is dropped): "192.0.2.7" gives "7.2.0.192".
QString ReverseIP(const QString &text);

// Writes the 12-byte header (RFC 1035 4.1.1) for a standard recursive query:
// flags 0x0100 (OPCODE 0, RD 1), QDCOUNT 1, other counts 0.
void BuildRequestHeader(quint16 id, QByteArray &out);

// Appends the question (RFC 1035 4.1.2): the name as labels, QTYPE, QCLASS IN.
// A trailing dot is the root and adds nothing. Refused (false, `out` unchanged)
// when the name cannot be sent as it is: an empty label inside it, a label over
// 63 octets, or more than 255 octets in all, which also keeps every request
// within the 512-byte buffer.
bool BuildQuestionSection(const QString &name, quint16 qtype, QByteArray &out);

// Header and question together; false, with `out` empty, when the name is refused.
bool BuildRequest(quint16 id, const QString &name, quint16 qtype, QByteArray &out);

// Decodes a received datagram. False when it is to be ignored (shorter than a
// header, or the QR bit clear): `out` is then untouched. Otherwise `out` is
// rewritten from the datagram, never reading past its end: records that run
// past the data end the decoding, with what came before kept. Only the first
// `limit` bytes are read: the response buffer's, or a whole TCP message's.
bool DecodeResponse(QByteArrayView data, TDnsResponse &out, qsizetype limit = BufferSize);

// Dotted decimal form of an address of the A table.
QString AddressText(quint32 address);
// An address of the AAAA table in its RFC 5952 form ("2001:db8::7").
QString Address6Text(const TIPv6Address &address);

// The 16 octets of an IPv6 address text (brackets and a zone, "%lo", allowed
// and left out); false when the text is not one.
bool ParseIPv6(const QString &text, TIPv6Address &address);
// The name a reverse (PTR) question asks for an address: an IPv4 address's
// parts reversed under in-addr.arpa (ReverseIP), an IPv6 address's 32
// nibbles reversed under ip6.arpa (RFC 3596 2.5): "2001:db8::7" gives
// "7.0.0.0. ... .8.b.d.0.1.0.0.2.ip6.arpa".
QString ReverseLookupName(const QString &address);

// Answers whose name or data could not be decoded.
int MalformedCount(const TDnsResponse &response);

// In words, what is wrong with a decoded response that came in a datagram of
// `receivedSize` bytes: records that could not be decoded, a response that
// ends inside a record (cut short), one longer than the buffer (truncated to
// it). Empty when nothing is.
QString ResponseProblems(const TDnsResponse &response, qsizetype receivedSize);

// Why a name cannot be sent as a question (an empty label, a label over 63
// octets, over 255 octets in all); empty when it can.
QString NameRefusal(const QString &name);

} // namespace dns
