#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The bounds-checked reading core behind TByteReader, written against the C++
// standard library alone so that our platform libraries, which link nothing of
// Qt, read untrusted bytes with the very same checks. Every fetch checks what
// is left first and fails, without moving, instead of reading past the end.
class TByteCursor {
public:
    TByteCursor(const void *data, std::size_t size)
        : m_data(static_cast<const std::uint8_t *>(data)), m_size(size) {}

    std::size_t Pos() const { return m_pos; }
    std::size_t Size() const { return m_size; }
    std::size_t Remaining() const { return m_size - m_pos; }
    bool AtEnd() const { return m_pos >= m_size; }

    // Moves to an absolute position within the data (the end itself included).
    bool Seek(std::size_t pos) {
        if (pos > m_size)
            return false;
        m_pos = pos;
        return true;
    }
    bool Skip(std::size_t count) {
        if (count > Remaining())
            return false;
        m_pos += count;
        return true;
    }

    // Big-endian fetches (network byte order).
    bool U8(std::uint8_t &value) {
        if (Remaining() < 1)
            return false;
        value = m_data[m_pos];
        m_pos += 1;
        return true;
    }
    bool U16(std::uint16_t &value) {
        if (Remaining() < 2)
            return false;
        value = std::uint16_t((m_data[m_pos] << 8) | m_data[m_pos + 1]);
        m_pos += 2;
        return true;
    }
    bool U32(std::uint32_t &value) {
        if (Remaining() < 4)
            return false;
        value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | m_data[m_pos + i];
        m_pos += 4;
        return true;
    }
    // Little-endian fetches, for host-order records.
    bool U16LE(std::uint16_t &value) {
        if (Remaining() < 2)
            return false;
        value = std::uint16_t(m_data[m_pos] | (m_data[m_pos + 1] << 8));
        m_pos += 2;
        return true;
    }
    bool U32LE(std::uint32_t &value) {
        if (Remaining() < 4)
            return false;
        value = 0;
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | m_data[m_pos + i];
        m_pos += 4;
        return true;
    }
    // The next `count` bytes, in place: valid as long as the data is.
    bool View(std::size_t count, const std::uint8_t *&out) {
        if (count > Remaining())
            return false;
        out = m_data + m_pos;
        m_pos += count;
        return true;
    }
    bool Copy(std::size_t count, void *out) {
        const std::uint8_t *from = nullptr;
        if (!View(count, from))
            return false;
        if (count)
            std::memcpy(out, from, count);
        return true;
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};
