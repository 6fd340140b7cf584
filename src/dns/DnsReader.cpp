#include "dns/DnsReader.h"

bool TDnsReader::Seek(qsizetype pos) {
    if (pos < 0 || pos > m_data.size())
        return false;
    m_pos = pos;
    return true;
}

bool TDnsReader::Skip(qsizetype count) {
    if (count < 0 || count > Remaining())
        return false;
    m_pos += count;
    return true;
}

bool TDnsReader::U8(quint8 &value) {
    if (Remaining() < 1)
        return false;
    value = quint8(m_data[m_pos]);
    m_pos += 1;
    return true;
}

bool TDnsReader::U16(quint16 &value) {
    if (Remaining() < 2)
        return false;
    value = quint16((quint8(m_data[m_pos]) << 8) | quint8(m_data[m_pos + 1]));
    m_pos += 2;
    return true;
}

bool TDnsReader::U32(quint32 &value) {
    if (Remaining() < 4)
        return false;
    value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | quint8(m_data[m_pos + i]);
    m_pos += 4;
    return true;
}

bool TDnsReader::Bytes(qsizetype count, QByteArray &out) {
    if (count < 0 || count > Remaining())
        return false;
    out = m_data.sliced(m_pos, count).toByteArray();
    m_pos += count;
    return true;
}

TDnsReader::NameEnd TDnsReader::ExtractName(QString &name) {
    QByteArray text;
    qsizetype p = m_pos;        // where the next label byte is read
    qsizetype runStart = m_pos; // start of the label run being walked
    qsizetype after = -1;       // position after the name, once a pointer fixed it
    int octets = 1;             // the final zero byte
    int jumps = 0;
    bool tooLong = false;

    auto finish = [&](NameEnd end, qsizetype endPos) {
        name = QString::fromLatin1(text);
        if (endPos >= 0)
            m_pos = endPos;
        return end;
    };

    for (;;) {
        if (p >= m_data.size())
            return finish(NameEnd::Truncated, -1);
        const quint8 b = quint8(m_data[p]);
        if ((b & 0xC0) == 0xC0) {
            // Pointer: 14-bit offset from the start of the message.
            if (p + 1 >= m_data.size())
                return finish(NameEnd::Truncated, -1);
            const qsizetype target = (qsizetype(b & 0x3F) << 8) | quint8(m_data[p + 1]);
            if (after < 0)
                after = p + 2;
            // A pointer at or after its own run could revisit a label for ever.
            if (target >= runStart || ++jumps > MaxJumps)
                return finish(NameEnd::BadPointer, after);
            p = runStart = target;
            continue;
        }
        if ((b & 0xC0) != 0)
            return finish(NameEnd::BadLabel, -1); // 0x40 and 0x80 label types are not in use
        if (b == 0) {
            const qsizetype endPos = after >= 0 ? after : p + 1;
            return finish(tooLong ? NameEnd::TooLong : NameEnd::Ok, endPos);
        }
        if (p + 1 + b > m_data.size())
            return finish(NameEnd::Truncated, -1);
        octets += 1 + b;
        if (octets > MaxNameOctets)
            tooLong = true; // keep walking to find where the name ends, add no more text
        if (!tooLong) {
            if (!text.isEmpty())
                text += '.';
            text.append(m_data.sliced(p + 1, b));
        }
        p += 1 + b;
    }
}
