// Durations as the short texts of the chart pages, the cursor read-outs and
// paper. Windows-1252 (the micro sign is 0xB5), written into a caller's
// buffer of size bytes, terminator included, never past it.
#pragma once
#include <cstddef>

// The duration in the largest unit that leaves a leading number: "0s",
// "12.5\xB5s", "1.5ms", "2s", minutes and seconds "1.30min", hours and
// minutes "2.05H", days and hours "1.12" and the day letter of the current
// language. A value that is not a number reads "0s".
void FormatTimeMicroseconds(char* out, size_t size, float microseconds);
