#include "dns/DnsCodec.h"

#include "dns/DnsReader.h"

#include <QStringList>

#include <arpa/inet.h>
#include <cstring>

namespace dns {

namespace {

void PutU16(QByteArray &out, quint16 value) {
    out.append(char(value >> 8));
    out.append(char(value & 0xFF));
}

// First question (RFC 1035 4.1.2): name, QTYPE, QCLASS. False when the
// question does not fit in the data; the position after it is then unknown.
bool DecodeQuestion(TDnsReader &reader, TDnsResponse &out) {
    const TDnsReader::NameEnd end = reader.ExtractName(out.QuestionName);
    if (end == TDnsReader::NameEnd::Truncated || end == TDnsReader::NameEnd::BadLabel)
        return false;
    return reader.U16(out.QuestionType) && reader.U16(out.QuestionClass);
}

// A question past the first is not kept, only stepped over, so that the
// answers are read from where they really start.
bool SkipQuestion(TDnsReader &reader) {
    QString ignored;
    const TDnsReader::NameEnd end = reader.ExtractName(ignored);
    if (end == TDnsReader::NameEnd::Truncated || end == TDnsReader::NameEnd::BadLabel)
        return false;
    return reader.Skip(4);
}

// A name that fills RDATA exactly as far as it goes: it must end inside it.
bool NameWithin(TDnsReader &reader, qsizetype dataEnd, QString &name) {
    if (reader.ExtractName(name) != TDnsReader::NameEnd::Ok)
        return false;
    return reader.Pos() <= dataEnd;
}

void DecodeAData(TDnsReader &reader, quint16 length, TDnsResponse &out, TDnsAnswer &answer) {
    quint32 address = 0;
    // RFC 1035 3.4.1: exactly four octets; anything else is not an address.
    if (length != 4 || !reader.U32(address)) {
        answer.Malformed = true;
        return;
    }
    answer.Tag = out.AddressCount;
    out.Addresses[out.AddressCount++] = address;
}

void DecodeAAAAData(TDnsReader &reader, quint16 length, TDnsResponse &out, TDnsAnswer &answer) {
    // RFC 3596 2.2: exactly sixteen octets.
    TIPv6Address address{};
    bool whole = length == 16;
    for (quint8 &octet : address)
        whole = whole && reader.U8(octet);
    if (!whole) {
        answer.Malformed = true;
        return;
    }
    answer.Tag = out.Address6Count;
    out.Addresses6[size_t(out.Address6Count++)] = address;
}

void DecodePTRData(TDnsReader &reader, qsizetype dataEnd, TDnsResponse &out, TDnsAnswer &answer) {
    QString host;
    if (!NameWithin(reader, dataEnd, host)) {
        answer.Malformed = true;
        return;
    }
    answer.Tag = out.PTRCount;
    out.Hostname[out.PTRCount++] = host;
}

void DecodeMXData(TDnsReader &reader, qsizetype dataEnd, TDnsResponse &out, TDnsAnswer &answer) {
    quint16 preference = 0; // lower is preferred (RFC 1035 3.3.9)
    QString exchange;
    if (dataEnd - reader.Pos() < 3 || !reader.U16(preference) || !NameWithin(reader, dataEnd, exchange)) {
        answer.Malformed = true;
        return;
    }
    answer.Tag = out.MXCount;
    out.MXPreference[out.MXCount] = preference;
    out.MXExchange[out.MXCount++] = exchange;
}

// One resource record (RFC 1035 4.1.3). False when the record runs past the
// data or its owner name cannot be walked: nothing after it can be trusted.
bool DecodeAnswer(TDnsReader &reader, TDnsResponse &out, TDnsAnswer &answer) {
    const TDnsReader::NameEnd end = reader.ExtractName(answer.Name);
    if (end == TDnsReader::NameEnd::Truncated || end == TDnsReader::NameEnd::BadLabel)
        return false;
    // The record can be read on, but its owner is not the name it spells.
    answer.Malformed = end != TDnsReader::NameEnd::Ok;
    quint32 ttl = 0;
    quint16 length = 0;
    if (!reader.U16(answer.Type) || !reader.U16(answer.Class) || !reader.U32(ttl) || !reader.U16(length))
        return false;
    answer.TTL = qint32(ttl);
    if (length > reader.Remaining())
        return false;
    const qsizetype dataStart = reader.Pos();
    const qsizetype dataEnd = dataStart + length;
    switch (answer.Type) {
    case TypeA:
        if (out.AddressCount < MaxAddresses)
            DecodeAData(reader, length, out, answer);
        break;
    case TypeAAAA:
        if (out.Address6Count < MaxAddresses6)
            DecodeAAAAData(reader, length, out, answer);
        break;
    case TypePTR:
        if (out.PTRCount < MaxPTR)
            DecodePTRData(reader, dataEnd, out, answer);
        break;
    case TypeMX:
        if (out.MXCount < MaxMX)
            DecodeMXData(reader, dataEnd, out, answer);
        break;
    default:
        break; // kept with its header fields only
    }
    // RDLENGTH, not what the data decoder read, says where the next record starts.
    return reader.Seek(dataEnd);
}

} // namespace

QString ReverseIP(const QString &text) {
    if (text.isEmpty())
        return {};
    QStringList parts = text.split(QLatin1Char('.'));
    std::reverse(parts.begin(), parts.end());
    QString result = parts.join(QLatin1Char('.'));
    if (result.startsWith(QLatin1Char('.')))
        result.remove(0, 1);
    return result;
}

void BuildRequestHeader(quint16 id, QByteArray &out) {
    PutU16(out, id);     // ID, echoed by the server
    PutU16(out, 0x0100); // QR 0, OPCODE 0 (standard query), RD 1 (recursion desired)
    PutU16(out, 1);      // QDCOUNT
    PutU16(out, 0);      // ANCOUNT
    PutU16(out, 0);      // NSCOUNT
    PutU16(out, 0);      // ARCOUNT
}

bool BuildQuestionSection(const QString &name, quint16 qtype, QByteArray &out) {
    const qsizetype start = out.size();
    const auto refuse = [&out, start] {
        out.truncate(start);
        return false;
    };
    // "a.b." and "a.b" name the same host: a last dot is the root, and so is
    // "." alone. Names travel as 8-bit text, each label as its length and its
    // octets (RFC 1035 3.1), written straight into the request.
    qsizetype end = name.size();
    if (end > 0 && name.at(end - 1) == QLatin1Char('.'))
        --end;
    for (qsizetype label = 0; end > 0 && label <= end;) {
        qsizetype stop = label;
        while (stop < end && name.at(stop) != QLatin1Char('.'))
            ++stop;
        const qsizetype length = stop - label;
        if (length == 0 || length > TDnsReader::MaxLabel)
            return refuse();
        out.append(char(length));
        for (qsizetype i = label; i < stop; ++i) {
            const char16_t c = name.at(i).unicode();
            out.append(c > 0xFF ? '?' : char(c)); // as an 8-bit text would hold it
        }
        label = stop + 1;
    }
    out.append('\0');
    if (out.size() - start > TDnsReader::MaxNameOctets)
        return refuse();
    PutU16(out, qtype);   // QTYPE
    PutU16(out, ClassIN); // QCLASS
    return true;
}

bool BuildRequest(quint16 id, const QString &name, quint16 qtype, QByteArray &out) {
    out.resize(0); // keeps the room of an earlier request
    BuildRequestHeader(id, out);
    if (!BuildQuestionSection(name, qtype, out)) {
        out.clear();
        return false;
    }
    return out.size() <= BufferSize;
}

bool DecodeResponse(QByteArrayView data, TDnsResponse &out, qsizetype limit) {
    TDnsReader reader(data.first(std::min<qsizetype>(data.size(), limit)));
    quint16 id = 0, flags = 0;
    if (!reader.U16(id) || !reader.U16(flags) || reader.Remaining() < 8)
        return false;
    if (!(flags & 0x8000)) // QR clear: a query, not a response
        return false;

    out = TDnsResponse();
    out.ID = id;
    out.ResponseCode = quint8(flags & 15);
    out.OpCode = quint8((flags >> 11) & 15);
    out.Authoritative = flags & 0x0400;
    out.Truncation = flags & 0x0200;
    out.RecursionAvailable = flags & 0x0080;
    reader.U16(out.QDCount);
    reader.U16(out.ANCount);
    reader.U16(out.NSCount);
    reader.U16(out.ARCount);

    const int wanted = std::min<int>(out.ANCount, MaxAnswers);
    if (out.QDCount > 0) {
        bool whole = DecodeQuestion(reader, out);
        for (int q = 1; whole && q < out.QDCount; ++q)
            whole = SkipQuestion(reader);
        if (!whole) {
            out.QuestionType = out.QuestionClass = 0;
            out.Complete = wanted == 0;
            return true;
        }
    }
    for (int i = 0; i < wanted; ++i) {
        TDnsAnswer &answer = out.Answers[i];
        if (!DecodeAnswer(reader, out, answer)) {
            answer = TDnsAnswer(); // a record cut short is not an answer
            out.Complete = false;
            break;
        }
        out.AnswerCount = i + 1;
    }
    // The authority and additional sections are not decoded.
    return true;
}

int MalformedCount(const TDnsResponse &response) {
    int count = 0;
    for (int i = 0; i < response.AnswerCount; ++i)
        count += response.Answers[size_t(i)].Malformed ? 1 : 0;
    return count;
}

QString ResponseProblems(const TDnsResponse &response, qsizetype receivedSize) {
    QStringList problems;
    const int wanted = std::min<int>(response.ANCount, MaxAnswers);
    if (receivedSize > BufferSize)
        problems << QStringLiteral("Answer truncated: only the first %1 of its %2 bytes were read")
                        .arg(BufferSize)
                        .arg(receivedSize);
    if (!response.Complete)
        problems << QStringLiteral(
                        "Answer cut short (truncated): it ends inside a record, %1 of %2 records read")
                        .arg(response.AnswerCount)
                        .arg(wanted);
    if (const int malformed = MalformedCount(response); malformed > 0)
        problems << QStringLiteral("Malformed answer: %1 record(s) whose name or data could not be decoded")
                        .arg(malformed);
    return problems.join(QStringLiteral("; "));
}

QString NameRefusal(const QString &name) {
    const QByteArray latin = name.toLatin1();
    QList<QByteArray> labels = latin.split('.');
    if (!labels.isEmpty() && labels.last().isEmpty())
        labels.removeLast();
    if (labels.size() == 1 && labels.first().isEmpty())
        return {};
    qsizetype octets = 1;
    for (const QByteArray &label : std::as_const(labels)) {
        if (label.isEmpty())
            return QStringLiteral("the name holds an empty label");
        if (label.size() > TDnsReader::MaxLabel)
            return QStringLiteral("a label of the name is longer than %1 characters")
                .arg(TDnsReader::MaxLabel);
        octets += 1 + label.size();
    }
    if (octets > TDnsReader::MaxNameOctets)
        return QStringLiteral("the name is longer than %1 octets").arg(TDnsReader::MaxNameOctets);
    return {};
}

QString AddressText(quint32 address) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF);
}

QString Address6Text(const TIPv6Address &address) {
    // The C library writes the RFC 5952 form: lower case, no leading zeros,
    // the longest run of two or more zero fields (the first of equal ones)
    // as "::", an IPv4-mapped address with its dotted tail.
    char text[INET6_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET6, address.data(), text, sizeof text))
        return {};
    return QString::fromLatin1(text);
}

bool ParseIPv6(const QString &text, TIPv6Address &address) {
    QString bare = text.trimmed();
    if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']')))
        bare = bare.mid(1, bare.size() - 2);
    const qsizetype zone = bare.indexOf(QLatin1Char('%'));
    if (zone >= 0)
        bare.truncate(zone);
    if (!bare.contains(QLatin1Char(':')))
        return false;
    in6_addr parsed{};
    if (inet_pton(AF_INET6, bare.toLatin1().constData(), &parsed) != 1)
        return false;
    std::memcpy(address.data(), &parsed, address.size());
    return true;
}

QString ReverseLookupName(const QString &address) {
    TIPv6Address octets{};
    if (!ParseIPv6(address, octets))
        return ReverseIP(address) + QStringLiteral(".in-addr.arpa");
    static const char digits[] = "0123456789abcdef";
    QString name;
    name.reserve(32 * 2 + 8);
    for (auto it = octets.crbegin(); it != octets.crend(); ++it) {
        name += QLatin1Char(digits[*it & 0x0F]);
        name += QLatin1Char('.');
        name += QLatin1Char(digits[*it >> 4]);
        name += QLatin1Char('.');
    }
    return name + QStringLiteral("ip6.arpa");
}

} // namespace dns
