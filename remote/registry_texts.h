// Reading a text value of the network settings the way the platform's
// wide-character registry hands it over: into a 40-byte buffer.
#pragma once
#include <cstddef>

// 40 bytes of UTF-16: at most 19 characters and the terminating zero.
constexpr size_t kRegistryReadBytes = 40;
constexpr size_t kRegistryTextChars = kRegistryReadBytes / 2;

// The first item of a multi-string, or a string, of HKEY_LOCAL_MACHINE
// `keyPath` (opened or created) into `text` (emptied first, cut to size).
// A missing value, or one over 40 bytes, leaves the text empty.
void ReadRegistryText(const char* keyPath, const char* name, char* text, size_t size);
