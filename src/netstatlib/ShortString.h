#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Writes text as a short string of the given capacity into field (capacity + 1
// bytes): the length byte, the characters cut to capacity, zeros after them.
void WriteShortString(uint8_t *field, size_t capacity, std::string_view text);
