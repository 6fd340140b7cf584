#include "net/ByteReader.h"

bool TByteReader::Seek(qsizetype pos) {
    return pos >= 0 && m_cursor.Seek(std::size_t(pos));
}

bool TByteReader::Skip(qsizetype count) {
    return count >= 0 && m_cursor.Skip(std::size_t(count));
}

bool TByteReader::U8(quint8 &value) {
    return m_cursor.U8(value);
}

bool TByteReader::U16(quint16 &value) {
    return m_cursor.U16(value);
}

bool TByteReader::U32(quint32 &value) {
    return m_cursor.U32(value);
}

bool TByteReader::U16LE(quint16 &value) {
    return m_cursor.U16LE(value);
}

bool TByteReader::U32LE(quint32 &value) {
    return m_cursor.U32LE(value);
}

bool TByteReader::Bytes(qsizetype count, QByteArray &out) {
    QByteArrayView view;
    if (!View(count, view))
        return false;
    out = view.toByteArray();
    return true;
}

bool TByteReader::View(qsizetype count, QByteArrayView &out) {
    const qsizetype start = Pos();
    if (count < 0 || !m_cursor.Skip(std::size_t(count)))
        return false;
    out = m_data.sliced(start, count);
    return true;
}
