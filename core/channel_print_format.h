// How each channel's values are printed: the power of 1000 and the decimals
// of its display scale, and its number format. Written with the rest of the
// display scale whenever a channel's scale is computed; read by the value
// formatters.
#pragma once
#include <cstdint>

// Number formats of gNumberFormat.
enum NumberFormat : uint8_t {
    kNumberFormatPrefix = 0,       // SI prefix letter (k, m, ...)
    kNumberFormatTemperature = 1,
    kNumberFormatExponent = 2,     // "E+3", "E-6", ...
    kNumberFormatPlain = 3,
};

// Per channel (0..243).
inline int8_t gScaleExponent[244] = {};   // -1 milli, 0 none, 1 kilo, ...
inline uint8_t gScaleDecimals[244] = {};  // decimals after dividing by 1000^exponent
inline uint8_t gNumberFormat[244] = {};   // a NumberFormat
