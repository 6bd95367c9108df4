// The latched start of a recording as a text.
#pragma once
#include <cstddef>

// Placeholder until the acquisition descriptor's texts are built: the latched record time as "DD/MM/YYYY HH:MM:SS".
void FormatRecordStartTime(char* buffer, size_t size, int withSeconds);
