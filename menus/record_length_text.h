// The record-length text of the recording pages: how many samples a file
// recording takes per channel and, with the internal sampling clock, how
// long that lasts ("250 M échant./voie  (2.21D)").
#pragma once
#include <cstddef>

// Writes the text of the current setup into buffer (size bytes, terminator
// included, never past it; what was in the buffer is dropped). The
// recorded channels (at least one) share the 1000 million samples a file
// holds at most; a sample limit in millions that asks for more is clamped,
// and the clamp is written back into the setup's sample limit.
void FormatRecordLengthText(char* buffer, size_t size);
