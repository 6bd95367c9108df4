// Value texts in 16-bit characters, for the pages and keypads of the user
// interface.
#pragma once
#include <cstddef>

// x with 3 decimals below 100, 2 below 1000, 1 below 10,000 and none from
// there on (by magnitude, sign kept, point always '.'), trailing zeros and
// then a trailing point removed: 2.5, 1234.6, 25000, 0, -0. At most size
// characters, terminator included; nothing is written when size is 0.
void FormatValueTrimmed(double x, char16_t* out, size_t size);
