// What the channel pages and the chart's channel windows share to show a
// channel and to hand one of its values to the numeric keypad.
#pragma once
#include <cstdint>
#include <string>

#include "ui/shell/dialog_answers.h"

// "A1".."J20", "K1".."K4", "FA1".."FJ4".
std::string ChannelLabelText(int channel);
// text without its leading and trailing blanks.
std::string TrimBlanks(const char* text);
// A Windows-1252 text as the elements' wide text.
std::u16string WideText(const char* text);
// The channel's unit, at most 7 characters.
std::string ChannelUnitText(int channel);
// value as a reading of the channel followed by unit, without blanks around.
std::string ChannelReadingText(int channel, double value, const char* unit);
// The channel's name up to its terminator, at most limit characters,
// without the blanks that pad it.
std::string ShownChannelName(int channel, size_t limit);
// The averaging time of an input channel in ms, doubled for a three-wire
// PT100 or PT1000; -1 when its code has no time.
int AveragingTimeMs(int channel);
// The thermocouple letter of code 0..9, "?" past them.
char16_t ThermocoupleLetter(uint8_t code);
// The formula of scaling laws 2..8; null for the others.
const char16_t* ScalingLawFormula(uint8_t law);
// Opens the keypad titled title on the magnitude of value with its sign
// ("+" from 0 up), the sign key hidden when positiveOnly, and the prefix
// keys (noPrefix) or the milli and micro keys (noSubUnits) hidden; done is
// called with the answer in gNumericEntry.
HRESULT OpenChannelValueKeypad(const char* title, double value, bool positiveOnly, DialogAnswered done,
                               uint8_t noPrefix = 0, uint8_t noSubUnits = 0);
