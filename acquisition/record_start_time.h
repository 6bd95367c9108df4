// The start time of a stored run as its banner and its files show it.
#pragma once
#include <cstddef>

// The descriptor's start time as the clock shows it, milliseconds left
// out: the time text, one blank, the date text in the date style `option`.
void FormatRecordStartTime(char* buffer, size_t size, int option);