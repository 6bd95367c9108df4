// The measurement read-outs of the chart page as the CSV summary and the
// remote read-out query take them.
#pragma once
#include <cstddef>

constexpr int kReadoutRowCount = 5;
constexpr int kReadoutValueTextSize = 32;
// The last value text of each read-out row.
extern char gReadoutValueTexts[kReadoutRowCount][kReadoutValueTextSize];

// The number of read-outs shown.
int ActiveReadoutCount();
// Placeholder until the read-outs are computed: the row's title as "CHANNEL:KIND", its value text "  ----  ".
void FormatReadoutRow(char* title, size_t size, int row);
