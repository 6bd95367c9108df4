// The chart-paper label table: texts printed sideways at fixed positions
// across the paper, filled at the end of a chart and by the cursor
// read-outs. Entry c labels channel c's maximum, 244 + c its minimum,
// 488 + c its zero; the cursor read-outs use entries 0.. and 245.. for T1
// and T2.
#pragma once
#include <cstdint>

constexpr int kPrintLabelCount = 735;
constexpr int kPrintLabelTextSize = 32;  // 31 characters and the terminator
constexpr int kPrintLabelPadding = 24;

#pragma pack(push, 1)
struct PrintLabel {
    int16_t LabelPosition;  // -1 free; across the paper in 8-dot units
    char LabelText[kPrintLabelTextSize];  // the chart font's code page
};
#pragma pack(pop)
static_assert(sizeof(PrintLabel) == 34);

extern PrintLabel gPrintLabels[kPrintLabelCount];
// The longest text of the table, recorded by FinishPrintLabels.
extern uint8_t gPrintLabelLongest;

// Every entry free and empty.
void ClearPrintLabels();
// The text padded with blanks to 24 characters; a free entry takes the
// position and the text in the chart font's code page, an entry in use gets
// the text appended, within its 31 characters. An entry outside the table
// is ignored.
void AddPrintLabel(int entry, int position, const char* text);
void FinishPrintLabels();
