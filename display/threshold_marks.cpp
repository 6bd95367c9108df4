// Threshold levels of the channels and the rows of their lines in the
// channel's band.
#include "display/threshold_marks.h"

#include <algorithm>
#include <cmath>

#include "acquisition/acq_memory.h"
#include "acquisition/memory_blocks.h"
#include "acquisition/run_control.h"
#include "acquisition/trace_ring.h"
#include "acquisition/trigger_conditions.h"
#include "core/channel_scale.h"
#include "core/legacy_drawing.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "display/chart_bands.h"
#include "display/display_pages.h"
#include "display/trace_bitmaps.h"
#include "display/trace_column.h"
#include "display/trace_renderer.h"
#include "display/trace_view.h"

uint16_t gThresholdRows[245][2];
uint8_t gTraceAnnotationFlag = 0;

namespace {

// Whether the line of a threshold of channel c is drawn in the view shown.
bool ThresholdLineShown(int channel, int k) {
    const uint8_t enabled = SetupThresholdEnable(gSetup, channel, k);
    if (enabled != 1) return false;
    if (gSetup.DisplayView != 1) return ChannelSetHas(gDisplayChannelSet, channel) != 0;
    if (gSetup.MoreYChannels != 0) {
        return ChannelSetHas(gDisplayChannelSet, channel) != 0 && channel != gSetup.CursorChannel;
    }
    return channel == gSetup.XChannel;
}

// Dotted vertical lines, every other row from row 0, at the cursor
// channel's thresholds, straight into the shown bitmap.
void DrawXyThresholdLines() {
    if (gTraceShowBitmap == nullptr) return;
    const int c = gSetup.CursorChannel;
    if (c >= kChannelSlots) return;
    const int width = std::min<int>(gPlotWidth, std::min<int>(gTraceBitmapStride, kMaxPlotWidth));
    const int height = std::min<int>(gPlotHeight, std::min<int>(gTraceBitmapHeight, kMaxPlotHeight));
    const float span = gScaleTop[c] - gScaleBottom[c];
    const uint32_t pixel = ColourToOpaqueArgb(GetTraceColour(c));
    for (int k = 0; k < 2; ++k) {
        if (SetupThresholdEnable(gSetup, c, k) == 0) continue;
        const float d = (SetupThreshold(gSetup, c, k) - gScaleBottom[c]) / span;
        if (!(d > 0.0f && d < 1.0f)) continue;
        const int column = static_cast<int>(std::trunc(d * width));
        if (column < 0 || column >= width) continue;
        for (int row = 0; row < height; row += 2) gTraceShowBitmap[row * gTraceBitmapStride + column] = pixel;
    }
}

int ColumnGridKind(int b) {
    return gColumnGridKinds != nullptr && b < gTraceBitmapStride ? gColumnGridKinds[b] : 0;
}

// The template band at column position b: the trace row that column shows,
// the last row at the view's right edge. Drawn over the composed image, the
// renderer's own column left where it was.
void DrawTemplateColumn(int b, int width) {
    const int length = static_cast<int>(gTraceLength);
    const int row = length - b * length / width;
    const uint16_t column = gTraceColumnPos;
    const ShowBitmapDrawing overlay;
    gTraceColumnPos = static_cast<uint16_t>(b);
    DrawTraceColumn(2, row);
    gTraceColumnPos = column;
}

}  // namespace

void UpdateChannelThresholdMarks(int channel) {
    if (channel < 0 || channel >= 245) return;
    for (int k = 0; k < 2; ++k) {
        gThresholdsRaw[channel][k] = kNoThreshold;
        gThresholdRows[channel][k] = kNoThreshold;
    }
    if (channel >= 244) return;  // the logic word has no thresholds
    if (gSetup.AnalysisMode != 0 && gMemoryViewOn != 1) return;
    const float span = gScaleTop[channel] - gScaleBottom[channel];
    for (int k = 0; k < 2; ++k) {
        const float d = (SetupThreshold(gSetup, channel, k) - gScaleBottom[channel]) / span;
        // Also false for an empty range (d not a number) and a threshold on an edge.
        if (!(d > 0.0f && d < 1.0f)) continue;
        gThresholdsRaw[channel][k] = static_cast<uint16_t>(std::trunc(d * 65536.0f));
        if (!ThresholdLineShown(channel, k)) continue;
        const TraceBand band = GetChannelBand(channel);
        gThresholdRows[channel][k] = static_cast<uint16_t>(band.top + std::trunc((1.0f - d) * band.height));
    }
}

void UpdateAnnotationFlag() { gTraceAnnotationFlag = gSetup.EditionPanelMode != 0 ? 1 : 0; }

void DrawChannelTraces() {
    RendererLock lock;
    const bool xy = gSetup.DisplayView == 1;
    if (xy && gSavedState.CustomGrid == 1) return;
    const bool templateShown = gTemplateShown == 1;
    // The band is drawn afresh over the whole view: its curves start with
    // no previous point.
    if (templateShown) gCurvePreviousY[1][0] = gCurvePreviousY[1][1] = kNoColumnY;
    const int width = std::min<int>(gPlotWidth, std::min<int>(gTraceBitmapStride, kMaxPlotWidth));
    if (gLiveTraceRun != 0 && !xy) {
        // A recording file's view has one column more, its rightmost.
        const int columns = width + (gReadSource != 0 ? 1 : 0);
        for (int b = 0; b < columns; ++b) DrawGridColumn(b, ColumnGridKind(b));
        // The grid of a stored run scrolls on from the trigger's phase.
        gNextMajorGridTime = gGridPhaseDivision;
        gNextMinorGridTime = gGridPhaseSub;
        gGridColumnCounter = 0;
        return;
    }
    for (int b = 0; b < width; ++b) {
        DrawGridColumn(b, ColumnGridKind(b));
        if (templateShown) DrawTemplateColumn(b, width);
    }
    if (xy) DrawXyThresholdLines();
}
