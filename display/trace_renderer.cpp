#include "display/trace_renderer.h"

#include <cstdlib>
#include <utility>

#include "core/legacy_drawing.h"
#include "core/setup_record.h"
#include "display/trace_bitmaps.h"

int gTraceDrawColumn = 1023;
int gTracePlotRows = 600;

namespace {

const TraceDrawingHooks* gHooks = nullptr;

// Every write into the trace bitmap goes through here.
void WritePixel(int x, int y, uint32_t colour) {
    if (gTraceDrawBitmap == nullptr) return;
    if (x < 0 || x >= gTraceBitmapStride || y < 0 || y >= gTraceBitmapHeight) return;
    gTraceDrawBitmap[y * gTraceBitmapStride + x] = OpaqueTracePixel(colour);
}

}  // namespace

void SetTraceDrawingForTest(const TraceDrawingHooks* hooks) { gHooks = hooks; }

void PlotColumnSegment(int from, int to, uint32_t colour) {
    if (gHooks != nullptr && gHooks->segment != nullptr) {
        gHooks->segment(from, to, colour);
        return;
    }
    if (from > to) std::swap(from, to);
    if (from < 0) from = 0;
    if (to >= gTracePlotRows) to = gTracePlotRows - 1;
    for (int y = from; y <= to; ++y) WritePixel(gTraceDrawColumn, y, colour);
}

void PlotTraceLine(int x0, int y0, int x1, int y1, uint32_t colour) {
    if (gHooks != nullptr && gHooks->line != nullptr) {
        gHooks->line(x0, y0, x1, y1, colour);
        return;
    }
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        WritePixel(x0, y0, colour);
        if (x0 == x1 && y0 == y1) return;
        const int twice = 2 * error;
        if (twice >= dy) { error += dy; x0 += sx; }
        if (twice <= dx) { error += dx; y0 += sy; }
    }
}

void PutTracePixel(int x, int y, uint32_t colour) {
    if (gHooks != nullptr && gHooks->pixel != nullptr) {
        gHooks->pixel(x, y, colour);
        return;
    }
    WritePixel(x, y, colour);
}

uint32_t OpaqueTracePixel(uint32_t colour) {
    return 0xFF000000u | (colour & 0xFFu) << 16 | (colour & 0xFF00u) | (colour >> 16 & 0xFFu);
}

void DrawGridColumn(int, int) {}

void RestartScrollingTrace() {}

uint32_t GetTraceColour(int channel) {
    if (channel < 0 || channel >= kChannelSlots) return 0xFFFFFF;
    return gSetup.color[channel];
}

