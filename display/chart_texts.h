// The chart's texts in the chart font: the code-page conversion of the
// printer and the speed text of a chart speed index (also shown by the
// status banner and the menus).
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint8_t kChartSpeedIndexCount = 19;

// The chart font's code page.
#include "display/code_page_437.h"
// Paper speed in mm/s of a speed index (0..18).
double ChartSpeedMmPerSecond(uint8_t speedIndex);
// "1mm/s-10 s/cm  " for index 10: the speed, a separator ("-", or the chart
// font's arrow glyph for variant 0), the time per centimetre, "/cm  ".
// Variant 2 shows "Sans" when the paper cannot run at that speed. An index
// past the table reads as index 0.
void FormatChartSpeedText(uint8_t speedIndex, char* buffer, size_t size, int variant);

// The chart's header line and one label line per plotted channel, in chart
// font codes, prepared when a chart run is armed.
constexpr size_t kChartHeaderSize = 256;
constexpr size_t kChartLabelLineSize = 244;
constexpr int kChartLabelChannels = 244;
// The mark glyph that opens the header and every label line.
constexpr char kChartMarkGlyph = static_cast<char>(138);
extern char gChartHeaderLine[kChartHeaderSize];
extern char gChartChannelLabels[kChartLabelChannels][kChartLabelLineSize];
extern uint8_t gChartLabelLayoutMode;
// The header is the mark alone (empty for a chart a recording drives); each
// plotted channel's line is the mark and its label.
void PrepareChartChannelLabels();
