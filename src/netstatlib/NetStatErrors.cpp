#include "netstatlib/NetStatErrors.h"

#include <cstdio>

namespace {

std::string OutOfBounds(int32_t index) {
    char text[64];
    std::snprintf(text, sizeof text, "List index out of bounds (%d)", static_cast<int>(index));
    return text;
}

} // namespace

EListError::EListError(int32_t index) : Exception(OutOfBounds(index)) {}
