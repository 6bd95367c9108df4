// The text of one channel value, as the cursor read-outs and the remote value
// queries show it. Texts go into caller buffers of at least kValueTextSize
// bytes.
#pragma once
#include <cstdint>

// A raw word of a stored or live trace: with calibrated 1 a channel below
// 204 is rescaled with the factors in force when the run was recorded, with
// 0 it is converted as live samples are; function channels keep the word.
// "=" before a value within the range, ">" above it, "<" below it.
void FormatRawChannelValue(char* text, uint8_t channel, uint16_t raw, uint8_t calibrated);
// Channel 244: the logic inputs 1..12 in hexadecimal; any other channel its
// slow-pass value; a channel past 244 gives an empty text.
void FormatChannelValueForRemote(uint8_t channel, char* text);
