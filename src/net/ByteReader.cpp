#include "net/ByteReader.h"

bool TByteReader::Seek(qsizetype pos) {
    if (pos < 0 || pos > m_data.size())
        return false;
    m_pos = pos;
    return true;
}

bool TByteReader::Skip(qsizetype count) {
    if (count < 0 || count > Remaining())
        return false;
    m_pos += count;
    return true;
}

bool TByteReader::U8(quint8 &value) {
    if (Remaining() < 1)
        return false;
    value = quint8(m_data[m_pos]);
    m_pos += 1;
    return true;
}

bool TByteReader::U16(quint16 &value) {
    if (Remaining() < 2)
        return false;
    value = quint16((quint8(m_data[m_pos]) << 8) | quint8(m_data[m_pos + 1]));
    m_pos += 2;
    return true;
}

bool TByteReader::U32(quint32 &value) {
    if (Remaining() < 4)
        return false;
    value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | quint8(m_data[m_pos + i]);
    m_pos += 4;
    return true;
}

bool TByteReader::U32LE(quint32 &value) {
    if (Remaining() < 4)
        return false;
    value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint8(m_data[m_pos + i]);
    m_pos += 4;
    return true;
}

bool TByteReader::Bytes(qsizetype count, QByteArray &out) {
    QByteArrayView view;
    if (!View(count, view))
        return false;
    out = view.toByteArray();
    return true;
}

bool TByteReader::View(qsizetype count, QByteArrayView &out) {
    if (count < 0 || count > Remaining())
        return false;
    out = m_data.sliced(m_pos, count);
    m_pos += count;
    return true;
}
