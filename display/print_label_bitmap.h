// The label bitmap of the chart-paper output (4800 print lines of 832 dots)
// and what draws into it: dots, runs, glyphs along and across the paper, the
// graphic scales of the chart screens; and the end-of-chart scale labels of
// the label table. The paper output is not available here: both are filled
// at the end of a chart and freed again without being printed.
#pragma once
#include <cstdint>

// Serialises the writers of the label table and the bitmap: the main
// thread (end of a chart) and the user-interface thread (cursor read-outs).
void EnterPrintLabelLock();
void LeavePrintLabelLock();
class PrintLabelLock {
public:
    PrintLabelLock() { EnterPrintLabelLock(); }
    ~PrintLabelLock() { LeavePrintLabelLock(); }
    PrintLabelLock(const PrintLabelLock&) = delete;
    PrintLabelLock& operator=(const PrintLabelLock&) = delete;
};

constexpr int kLabelDotsPerLine = 832;
constexpr int kLabelLastRow = 4799;
// Rows the bitmap printout runs over, and its current row.
extern int gPrintLabelRows;
extern int gPrintLabelRow;

// A zero-filled block, replacing an earlier one; false (and no bitmap) when
// the allocation fails, so that nothing is drawn.
bool AllocatePrintLabelBitmap();
// Rows 0..4799, dots 1..831; anything else (dot 0 included) is not set.
void SetLabelDot(int row, int dot);
void DrawLabelDotRun(int row, int dotA, int dotB, int dotted);
void DrawLabelRowRun(int rowA, int rowB, int dot);
void DrawLabelSlantedLine(int rowA, int dotA, int rowB, int dotB);
void DrawLabelGlyph(int row, int dot, char character);
// One glyph each 16 rows along the paper; the row after the text.
int DrawLabelText(int row, int dot, const char* text);
void DrawLabelGlyphRotated(int row, int dot, char character);
void DrawLabelTextRotated(int row, int dot, const char* text);

// Shifts the text right by n + 1 places, blanks in front, within the 31
// usable characters of a label.
void PrependBlanks(char* text, int n);
// Start and width, in percent of the paper, of the channel's chart screen.
void GetChannelChartBand(int channel, int* width, int* start);
struct ChannelScaleGeometry {
    int start;
    int end;
    int zero;
    bool empty;
};
ChannelScaleGeometry GetChannelScaleGeometry(int channel);

// The end-of-chart labels: in power analysis the label table, otherwise
// the graphic scales in the bitmap.
void LayoutScaleLabels();
// Draws every chart screen's scale; the longest block in rows (0 without a
// bitmap).
int DrawPaperScales();
// Each logic channel's name (trailing blanks cut) along the paper from the
// row, at the centre of its trace in the paper's logic band less 32 dots;
// the rows of the longest name (16 a character), 0 without a logic band.
int DrawLogicChannelNames(int row);
// The end-of-chart printout: print mode 5 and a new chart-run start. With
// no paper output it ends at once, its labels done.
void StartEndOfChartPrint();
