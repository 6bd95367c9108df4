// Import of the two older setup file formats into gSetup. Each importer
// writes only the fields its format holds and leaves every other byte of
// gSetup as it was; the setup loader applies and validates afterwards, so
// values out of range are not the importer's concern.
#pragma once
#include <cstddef>
#include <cstdint>

// 6,900-byte files: format versions 14 to 19, 36 analog and 6 function channels.
constexpr size_t kSetup6900FileSize = 6900;
constexpr int kSetup6900FirstVersion = 14;
constexpr int kSetup6900LastVersion = 19;

// 74,600-byte files: format version 33, 72 analog and 24 function channels;
// the settings are all in the first 17,000 bytes.
constexpr size_t kSetup74600FileSize = 74600;
constexpr size_t kSetup74600ReadSize = 17000;
constexpr uint16_t kSetup74600Version = 33;

// file: the size bytes of a 6,900-byte setup file. Returns 1 when the file
// was taken, 0 when its version byte is outside 14..19 or fewer than 6,900
// bytes are given; then gSetup is untouched.
int ImportSetup6900(const uint8_t* file, size_t size);

// file: the first size bytes of a 74,600-byte setup file; no byte past the
// 17,000th is read. Returns 1 when the file was taken, 0 when its first
// 16-bit word is not 33 or fewer than 17,000 bytes are given; then gSetup is
// untouched.
int ImportSetup74600(const uint8_t* file, size_t size);
