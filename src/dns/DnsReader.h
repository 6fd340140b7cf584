#pragma once

#include "net/ByteReader.h"

#include <QString>

// The byte reader with what DNS adds: compressed names, read within the bounds
// of the received datagram.
class TDnsReader final : public TByteReader {
public:
    // How a name read by ExtractName ended.
    enum class NameEnd {
        Ok,         // the labels ended with a zero byte, or with a valid pointer
        BadPointer, // a pointer that does not go strictly backwards: the name ends there
        TooLong,    // more than 255 octets (RFC 1035 2.3.4): the name ends there
        BadLabel,   // a label type other than length or pointer (RFC 1035 4.1.4)
        Truncated,  // the data ended inside the name
    };

    explicit TDnsReader(QByteArrayView data) : TByteReader(data) {}
    Q_DISABLE_COPY_MOVE(TDnsReader)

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
};
