#include "netstatlib/ShortString.h"

#include <algorithm>
#include <cstring>

void WriteShortString(uint8_t *field, size_t capacity, std::string_view text) {
    capacity = std::min<size_t>(capacity, 255); // one length byte
    const size_t n = std::min(text.size(), capacity);
    field[0] = static_cast<uint8_t>(n);
    std::memcpy(field + 1, text.data(), n);
    std::memset(field + 1 + n, 0, capacity - n);
}
