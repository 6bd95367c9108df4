// The unit, prefix and scale texts the pages print beside a channel's
// value; FormatValueTrimmed and the engineering formatters are
// core/value_format.h's.
#pragma once
#include <cstddef>

// The unit text of channel: the type's own unit for an unscaled input, a
// function's source unit or "Hz" for a derived measurement, else the
// channel's user unit with its trailing blanks removed. It marks the
// keypad's record as well (user-interface thread only): unitGiven 0, or 1
// with its unit emptied when the channel's user unit is empty.
void FormatChannelUnit(int channel, char* out, size_t size);
// The prefix or exponent part of x in the channel's number format, to be
// followed by the unit.
void FormatExponent(int channel, double x, char* out, size_t size);
// The largest absolute value the channel's displayed scale reaches.
double ScaleMagnitude(int channel);
