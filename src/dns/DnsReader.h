#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The one way DNS code reads bytes that came from the network. Every fetch
// checks what is left first and fails, without moving, instead of reading past
// the end, so a decoder built on it cannot overrun the received datagram.
class TDnsReader final {
public:
    // How a name read by ExtractName ended.
    enum class NameEnd {
        Ok,         // the labels ended with a zero byte, or with a valid pointer
        BadPointer, // a pointer that does not go strictly backwards: the name ends there
        TooLong,    // more than 255 octets (RFC 1035 2.3.4): the name ends there
        BadLabel,   // a label type other than length or pointer (RFC 1035 4.1.4)
        Truncated,  // the data ended inside the name
    };

    explicit TDnsReader(QByteArrayView data) : m_data(data) {}
    Q_DISABLE_COPY_MOVE(TDnsReader)

    qsizetype Pos() const { return m_pos; }
    qsizetype Size() const { return m_data.size(); }
    qsizetype Remaining() const { return m_data.size() - m_pos; }
    bool AtEnd() const { return m_pos >= m_data.size(); }

    // Moves to an absolute position within the data (the end itself included).
    bool Seek(qsizetype pos);
    bool Skip(qsizetype count);

    // Big-endian fetches (network byte order).
    bool U8(quint8 &value);
    bool U16(quint16 &value);
    bool U32(quint32 &value);
    bool Bytes(qsizetype count, QByteArray &out);

    // Reads a possibly compressed domain name at the current position (RFC 1035
    // 4.1.4) and leaves the position after it: after its zero byte, or after the
    // first pointer. Labels are joined with "."; the root name is empty.
    // Termination: every pointer must jump to an offset before the start of the
    // label run that holds it, so the runs move strictly backwards, and the
    // number of jumps is bounded as well. On BadPointer and TooLong the text read
    // so far is kept and the position after the name is still known; on BadLabel
    // and Truncated the text read so far is kept, but the position is left where
    // the name began, as the end of the name is unknown.
    NameEnd ExtractName(QString &name);

    // Longest name in octets on the wire, length bytes and final zero included.
    static constexpr int MaxNameOctets = 255;
    static constexpr int MaxLabel = 63;
    // More jumps than a 512-byte message could need to reach its start.
    static constexpr int MaxJumps = 128;

private:
    QByteArrayView m_data;
    qsizetype m_pos = 0;
};
