// The scrolling trace renderer: the trace ring's new rows become pixel
// columns of the draw bitmap, scrolled leftwards (downwards on the vertical
// chart) as time advances or, in overwrite mode, drawn in place with a
// wrapping column; then the show bitmap is composed and presented. Also the
// drawing primitives the column drawing, the XY plot and the markers use,
// and the resets the display controls call.
//
// The user-interface thread (the chart page's timer) and the main thread
// (remote commands, queued actions, the review step) both rebuild the view:
// every entry holds the renderer's own lock, so one runs at a time. The
// entries that read the trace ring first take the data lock the tick stores
// its rows under (always in that order: data lock, then renderer lock).
#pragma once
#include <cstdint>

// The logic traces' colours.
#include "display/logic_channels.h"
#include "platform/os/os_shared_word.h"

// Renderer state. Column position counted back from the plot's last column:
// pixel column W - pos - 1 on the horizontal chart, bitmap row pos on the
// vertical chart.
extern uint16_t gTraceColumnPos;
extern uint16_t gLastColumnPos;
extern uint16_t gPlotRowLimit;
extern uint8_t gTraceOverwriteMode;
extern int16_t gTraceReadIndex;
extern int16_t gTraceDrawIndex;
extern float gTraceSampleTime;
extern float gTraceColumnEnd;
extern uint8_t gFirstColumnDrawn;
// Rows counted by the ring when the renderer last read it.
extern uint32_t gTraceRowsRendered;
extern int32_t gGridColumnCounter;
extern float gNextMajorGridTime;
extern float gNextMinorGridTime;
extern float gMajorGridStep;
extern float gMinorGridStep;
extern float gGridPhase;
// The rows of the analog and logic areas together, as the layout gives them.
extern int gTracePlotRows;

// Columns one screen spans (the plot width, 1..1024).
int ColumnsPerScreen();

// Holds the renderer's lock for a scope (re-entrant). The first hold of a
// thread makes the presentation the last update held back while nothing
// painted the screen, so that whatever it then reads or draws finds the
// page showing the picture last presented: only the update itself, which
// ends in a presentation, goes on from it.
class RendererLock {
public:
    RendererLock();
    ~RendererLock();
    struct ContinuingUpdate {};
    explicit RendererLock(ContinuingUpdate);
    RendererLock(const RendererLock&) = delete;
    RendererLock& operator=(const RendererLock&) = delete;
};

// While one is held, the column primitives draw into the show bitmap: the
// overlays laid over the composed image, not scrolled with the draw bitmap.
class ShowBitmapDrawing {
public:
    ShowBitmapDrawing();
    ~ShowBitmapDrawing();
    ShowBitmapDrawing(const ShowBitmapDrawing&) = delete;
    ShowBitmapDrawing& operator=(const ShowBitmapDrawing&) = delete;

private:
    RendererLock lock_;
    bool saved_;
};

void UpdateScrollingTrace();
// Draws the next part of a redraw that the drawing budget left unfinished,
// as long as no new row came into the ring: for a chart that shows stored
// rows and so gets no update of its own.
void FinishTraceRedraw();
void RestartScrollingTrace();
void ResetTraceScroll();
void ResetTraceView();
void ClearAndRedrawTrace();
// ClearAndRedrawTrace for a caller that clears both bitmaps itself before
// anything draws: the draw position is reset, the pixels are left to it.
void RedrawTraceBeforeClear();
void ClearTraceBitmaps();
void ClearColumnPeaks();
void ScrollTraceBitmap(uint16_t n);
// The draw bitmap's pixel at column x, row y of the chart: a scroll moves
// the bitmap's origin, not its pixels.
uint32_t& TraceDrawPixel(int x, int y);

// Fills rows from..to (either order) of the column at gTraceColumnPos.
void PlotColumnSegment(int from, int to, uint32_t colour);
void PlotTraceLine(int x0, int y0, int x1, int y1, uint32_t colour);
// One pixel of the show bitmap; outside it nothing is written.
void PutTracePixel(int x, int y, uint32_t colour);
// Steps the division clock and, every other column, draws the grid column
// at gTraceColumnPos.
void StepGridColumn();
// The grid column of a kind at a column position (kind 0 draws nothing).
void DrawGridColumn(int position, int kind);
void PresentTraceArea();
void PresentTraceAreaInBands();
// Brings the chart page's pixels to the picture last presented, where the
// copy was held back while nothing painted the screen; run before each paint
// of the screen, so that a capture or a new viewer sees what a shown screen
// would.
void FlushTracePresentation();
// Makes the show bitmap the picture the last update composed, where its
// composition was held back while nothing painted the screen: for whoever
// copies the show bitmap without the renderer's lock (a page taking a new
// bitmap).
void ComposeHeldTrace();

// The source of the view's colours: 1 while the stored view of a power
// analysis draws its items (colours of the analysis items), else 0 (the
// channel colours).
extern SharedWord<uint8_t> gAnalysisTraceSource;
// Chooses the colour table for the view; in analysis mode outside the
// stored view a working time base up to 23 becomes 23.
void SelectDisplaySource();

// The trace colours of the view. A colour word holds red in its low byte.
uint32_t GetRawTraceColour(int channel);
uint32_t GetTraceColour(int channel);
uint32_t GetScrollTraceColour(int channel);
// A colour word as an opaque pixel of the bitmaps: ColourToOpaqueArgb.
#include "core/argb_colour.h"

// For tests only: every primitive is handed to these instead of the bitmap.
// nullptr restores the bitmap.
struct TraceDrawingHooks {
    void (*segment)(int from, int to, uint32_t colour);
    void (*line)(int x0, int y0, int x1, int y1, uint32_t colour);
    void (*pixel)(int x, int y, uint32_t colour);
};
void SetTraceDrawingForTest(const TraceDrawingHooks* hooks);
// For tests: the drawing cost of a row, in µs, that an update's budget
// works from instead of the one it measures (0 measures again).
void SetTraceRowCostForTest(double us);
