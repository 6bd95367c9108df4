// Channel texts that also serve power analysis: the cursor read-outs, the
// print labels and the setup summary show channels and analysis items alike.
// While power analysis is off the number is a channel; while it is on, it is
// an item of the analysis item table: a logic item has no text, a
// plain-channel item stands for its input channel, and any other item is
// written from its own scale and unit. Each writes into a caller's buffer of
// at least kValueTextSize bytes (core/value_format.h).
#pragma once
#include <cstdint>

// The value of a raw sample of the 16-bit scale, 65536 its top
// (FormatRawAsRange for a channel).
void FormatChannelRawValue(char* text, int number, int32_t raw);
// A raw span (FormatRawSpan for a channel). On the drawn channel screen the
// number is a channel even in power analysis.
void FormatChannelRawDelta(char* text, int number, float rawSpan);
// The absolute difference of two raw samples; a channel's samples are
// first rescaled to the display scale, with the recording's copies of the
// raw factors when calibrated is 1.
void FormatCursorDifference(char* text, int number, uint16_t raw1, uint16_t raw2, int calibrated);
