// How every place names a channel (legends, read-outs, scale labels,
// printed annotations), and the scale texts of the chart screens.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t kChannelLabelSize = 48;   // room for a label, a name and a unit
constexpr int kMaxScaleTexts = 1024;
constexpr int kScaleTextSize = 48;

// "A1:Temp": label, colon, display name without its trailing blanks.
void FormatChannelLabelAndName(char* text, size_t size, int channel);
// "Temp [m°C]": display name without its trailing blanks, prefix and unit.
void FormatChannelNameWithUnit(char* text, size_t size, int channel);
// The legend text of a channel or power-analysis item; false (the buffer
// untouched) for an item without text.
bool FormatLegendEntry(char* text, size_t size, int channel);
// The legend text in the channel's trace colour; its width in pixels, 0
// (and an empty text) for a display kind without legend texts.
int FormatLegendChannelText(char* text, size_t size, int channel, int draw);
void FormatPrintChannelName(char* text, size_t size, int channel);

// Graduations of each chart screen (at least one interval is used).
extern uint8_t gScreenGraduations[10];
// The texts LayoutChartScales produced, in order, and the widest in pixels.
extern char gChartScaleTexts[kMaxScaleTexts][kScaleTextSize];
extern int gChartScaleTextCount;
extern int gScaleLabelWidth;
int LayoutChartScales(int draw);
