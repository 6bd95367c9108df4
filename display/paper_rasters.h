// The text rasters of the paper: the periodic channel-value annotation, the
// text printout and the setup summary page, 128-character lines without
// terminators. Paper output is disabled, so printouts end at once and only
// the annotation raster is filled; the print-line composition that would
// read them has no caller.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/os/os_shared_word.h"

constexpr int kRasterColumns = 128;
constexpr int kRasterLines = 300;
constexpr size_t kAnnotationRasterSize = kRasterColumns * kRasterLines;   // 38,400
constexpr size_t kTextRasterSize = 10000;
constexpr char kRasterVerticalRule = '\xB3';     // chart font 179
constexpr char kRasterHorizontalRule = '\xC4';   // chart font 196
// Columns of the annotation lines.
constexpr int kAnnotationRuleColumn = 8;
constexpr int kAnnotationLabelColumn = 10;
constexpr int kAnnotationValueColumn = 28;
constexpr int kAnnotationTitleColumn = 16;

// The annotation raster and its line count: written by the tick thread
// (TickPaperAnnotation) and the chart arming, read and freed by the main
// thread, always under RasterLock.
struct PaperRaster {
    char* text;        // null until first rendered
    uint16_t lines;
    uint16_t column;
};
extern PaperRaster gAnnotationRaster;
// 1 from a printout's start until it has finished.
extern SharedWord<uint8_t> gPaperPrintoutFinished;
extern SharedWord<uint8_t> gPaperPrintoutPending;
// Ticks counted towards the next annotation.
extern SharedWord<uint16_t> gAnnotationTicks;

// The periodic value annotation of a running text chart, once per slow
// pass of the tick.
void TickPaperAnnotation();
void EnterRasterLock();
void LeaveRasterLock();

// Renders the annotation: variant 1 the time stamp, the channel labels and
// values (logic bits when enabled), a rule, and reprograms the paper drive;
// variant 0 the title at column 16 in place of the values. Texts are cut at
// the line's end.
void RenderPaperAnnotation(int variant);
// Copies line n of the annotation raster (kRasterColumns characters and a
// terminator); false past the lines written.
bool ReadAnnotationLine(int line, char* text);
// Text printout: paper output is disabled, so nothing is printed and the
// printout is over at once.
void PrintTextOnPaper(const char* text, size_t length);
// The setup summary page (kAnnotationRasterSize bytes): allocated filled
// with blanks, replacing an earlier one; null when memory runs out.
extern char* gSummaryPage;
char* AllocateSummaryPage();
// The bitmap printout of the menu: no bitmap is ever loaded here (its rows
// count 0), so the start reports failure (0) and starts nothing; the
// cancel clears the pending flag and the rewind reloads the row counter
// while a print is pending.
extern uint16_t gPaperBitmapRows;
extern uint16_t gPaperBitmapRowCounter;
int StartPaperBitmapPrint();
void CancelPaperBitmapPrint();
void RewindPaperBitmapPrint();
// Frees every raster (the annotation raster under its lock).
void FreePaperPrintBuffers();
// After a printout has finished: refreshes the drawn menu and frees the
// buffers.
void EndPaperPrintout();
