// The drawing primitives of the scrolling-trace renderer and the trace
// colours the column drawing asks for.
//
// Placeholders until the trace renderer is built: they write straight into
// the draw bitmap, clipped to it (gTraceBitmapStride x gTraceBitmapHeight),
// and the column they fill is gTraceDrawColumn.
#pragma once
#include <cstdint>

// The logic traces' colours.
#include "menus/logic_channels.h"

// Column of the draw bitmap the next column segments go to.
extern int gTraceDrawColumn;
// Rows of the plot the column segments are clipped to.
extern int gTracePlotRows;

// Fills rows from..to (either order) of the current column.
void PlotColumnSegment(int from, int to, uint32_t colour);
void PlotTraceLine(int x0, int y0, int x1, int y1, uint32_t colour);
void PutTracePixel(int x, int y, uint32_t colour);
// Draws grid column b of the trace view with a grid pattern kind (the grid
// patterns are not built: nothing is drawn).
void DrawGridColumn(int column, int pattern);
uint32_t GetTraceColour(int channel);
// Restarts the scrolling trace drawing (the renderer is not built: nothing
// to restart).
void RestartScrollingTrace();
// A colour word (red in the low byte) as an opaque pixel of the bitmaps.
uint32_t OpaqueTracePixel(uint32_t colour);

// For tests only: every primitive is handed to these instead of the bitmap.
// nullptr restores the bitmap.
struct TraceDrawingHooks {
    void (*segment)(int from, int to, uint32_t colour);
    void (*line)(int x0, int y0, int x1, int y1, uint32_t colour);
    void (*pixel)(int x, int y, uint32_t colour);
};
void SetTraceDrawingForTest(const TraceDrawingHooks* hooks);
