// Reading the setup record as the image the link sends: bytes and floats
// at their offsets.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "core/setup_record.h"

inline const uint8_t* SetupImage() { return reinterpret_cast<const uint8_t*>(&gSetup); }
inline uint8_t SetupByteAt(size_t offset) { return SetupImage()[offset]; }
template <typename T>
T SetupValueAt(size_t offset) {
    T value{};
    memcpy(&value, SetupImage() + offset, sizeof value);
    return value;
}
inline std::string SetupBytesAt(size_t offset, size_t count) {
    return std::string(reinterpret_cast<const char*>(SetupImage()) + offset, count);
}
