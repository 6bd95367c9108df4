// The label table of the chart-paper output: text labels printed sideways
// at fixed positions across the paper, and the label bitmap beside it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/os/os_shared_word.h"

constexpr int kPrintLabelCount = 735;     // 3 x 245: maximum, minimum, zero of each channel
constexpr int kPrintLabelTextSize = 32;
constexpr int kPrintLabelTextMax = 31;    // usable characters of an entry
constexpr int kPrintLabelPadding = 24;
constexpr int kPrintLabelBitmapRows = 4800;
constexpr int kPrintLabelRowWords = 26;
constexpr size_t kPrintLabelBitmapBytes = kPrintLabelBitmapRows * kPrintLabelRowWords * 4;   // 518,400

#pragma pack(push, 1)
// 34 bytes.
struct PrintLabel {
    int16_t LabelPosition;                   // 8-dot units across the paper; -1 free
    char LabelText[kPrintLabelTextSize];     // code page 437, NUL-terminated
};
#pragma pack(pop)
static_assert(sizeof(PrintLabel) == 34);

extern PrintLabel gPrintLabels[kPrintLabelCount];
// Longest text among the entries, recorded by FinishPrintLabels.
extern int gPrintLabelLongest;
// Column and glyph-row counters of the row output.
extern int gPrintLabelColumn;
extern int gPrintLabelGlyphRow;
// nullptr while no bitmap exists.
extern uint32_t* gPrintLabelBitmap;
extern SharedWord<uint8_t> gPrintLabelBitmapMode;
extern SharedWord<uint8_t> gPrintLabelsDone;
// Set when a stopping chart run prints its cursor read-outs after its labels.
extern SharedWord<uint8_t> gReadoutPrintPending;

void ClearPrintLabels();
// Stores the text (padded with blanks to 24 characters, in code page 437)
// in a free entry at the position, or appends it to the entry's text; an
// entry never holds more than 31 characters.
void AddPrintLabel(int entry, int16_t position, const char* text);
void FinishPrintLabels();
void FreePrintLabelBitmap();
// Main-loop step after the labels are printed.
void OnPrintLabelsDone();

// The chart font's code page: code_page_437.h.
#include "display/code_page_437.h"
