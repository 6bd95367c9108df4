// The scrolling trace drawn one pixel column at a time and the heights of
// the view's analog and logic areas (its time axis: acquisition/time_axis.h).
#pragma once
#include <cstdint>

#include "acquisition/time_axis.h"
#include "platform/os/os_shared_word.h"

constexpr int kColumnHistoryDepth = 8;
constexpr uint16_t kNoColumnY = 0xFFFF;
// The trace bitmap is 1024 x 600: no plot is larger (its width:
// acquisition/time_axis.h).
constexpr int kMaxPlotHeight = 600;
constexpr int kMaxLogicTraces = 16;

// Column drawing state: recent y of each channel (kNoColumnY none) and the
// history index shared by all channels, advanced after each step.
extern uint16_t gColumnHistory[245][kColumnHistoryDepth];
extern int gColumnHistoryIndex;
// Previous y of the reference (0) and template (1) curves.
extern uint16_t gCurvePreviousY[2][245];
extern uint16_t gPreviousLogicWord;
// gReferenceShown: acquisition/memory_blocks.h.
// 1 while the trace is drawn on a chart page (bands by channel), 0 on the
// other pages (bands by rank of the drawn channel).
extern uint8_t gTraceOnChartPage;

// View layout (its width in pixels: gPlotWidth).
extern uint16_t gPlotHeight;   // rows of the analog area
extern int gTraceAreaHeight;   // rows the page gives the traces
extern int gLogicAreaTop;
extern int gLogicAreaHeight;
extern int gLogicAreaTraces;   // logic traces drawn
extern uint8_t gLegendShown;
extern int gLegendHeight;
extern uint8_t gVerticalChart;   // 1: vertical chart (never in XY display)

// While one is held (inside the renderer's lock), the columns drawn look
// the bands and colours of their channels up once and draw every later
// row with them: the rows of one update are drawn with one layout, and a
// change of it shows from the next update on.
class ColumnLayoutHold {
public:
    ColumnLayoutHold();
    ~ColumnLayoutHold();
    ColumnLayoutHold(const ColumnLayoutHold&) = delete;
    ColumnLayoutHold& operator=(const ColumnLayoutHold&) = delete;

private:
    uint32_t saved_;
};

void DrawTraceStep(int row);
// kind 0 live trace ring, 1 reference (captured copy), 2 template curves.
void DrawTraceColumn(int kind, int row);
// Forgets every channel's recent positions and the previous curve points.
void ResetTraceColumnHistory();

// The first lo..hi rows of a kind-0 column: y and the thickness - 1 recent
// positions before the history index, widened to the thickness and kept
// inside the band.
struct ColumnSpan {
    int lo;
    int hi;
};
ColumnSpan TraceColumnSpan(const uint16_t history[kColumnHistoryDepth], int index, int y, int thickness, int bandTop,
                           int bandHeight);

void ComputeLogicArea();
void UpdateTraceViewLayout();
void ComputeLegendLayout();
