// What the channel pages and the chart's channel windows share to show a
// channel and to hand one of its values to the numeric keypad.
#pragma once
#include <string>

#include "ui/shell/dialog_answers.h"

// "A1".."J20", "K1".."K4", "FA1".."FJ4".
std::string ChannelLabelText(int channel);
// text without its leading and trailing blanks.
std::string TrimBlanks(const char* text);
// Opens the keypad titled title on the magnitude of value with its sign
// ("+" from 0 up), the sign key hidden when positiveOnly; done is called
// with the answer in gNumericEntry.
HRESULT OpenChannelValueKeypad(const char* title, double value, bool positiveOnly, DialogAnswered done);
