#pragma once

#include "net/ByteCursor.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

// The one way engine code reads bytes that came from the network (DNS
// messages, ICMP replies, time answers, the agent's records). Every fetch
// checks what is left first and fails, without moving, instead of reading past
// the end, so a decoder built on it cannot overrun what was received. The
// checks themselves are TByteCursor's, which code without Qt uses directly.
class TByteReader {
public:
    explicit TByteReader(QByteArrayView data)
        : m_data(data), m_cursor(data.data(), std::size_t(data.size())) {}
    Q_DISABLE_COPY_MOVE(TByteReader)

    qsizetype Pos() const { return qsizetype(m_cursor.Pos()); }
    qsizetype Size() const { return m_data.size(); }
    qsizetype Remaining() const { return qsizetype(m_cursor.Remaining()); }
    bool AtEnd() const { return m_cursor.AtEnd(); }

    // Moves to an absolute position within the data (the end itself included).
    bool Seek(qsizetype pos);
    bool Skip(qsizetype count);

    // Big-endian fetches (network byte order).
    bool U8(quint8 &value);
    bool U16(quint16 &value);
    bool U32(quint32 &value);
    // Little-endian fetches, for host-order records.
    bool U16LE(quint16 &value);
    bool U32LE(quint32 &value);
    bool Bytes(qsizetype count, QByteArray &out);
    // A view of the next count bytes, valid as long as the data is.
    bool View(qsizetype count, QByteArrayView &out);

protected:
    QByteArrayView Data() const { return m_data; }
    void SetPos(qsizetype pos) { m_cursor.Seek(std::size_t(pos)); }

private:
    QByteArrayView m_data;
    TByteCursor m_cursor;
};
