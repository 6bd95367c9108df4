#include "display/trace_column.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "acquisition/frame_envelope.h"
#include "acquisition/module_bus.h"
#include "acquisition/trace_ring.h"
#include "core/channel_set.h"
#include "core/legacy_drawing.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "display/chart_bands.h"
#include "display/display_pages.h"
#include "display/ft_page_state.h"
#include "display/power_bands.h"
#include "display/shown_page.h"
#include "display/trace_renderer.h"
#include "display/trace_view.h"
#include "display/xy_page_state.h"

uint16_t gColumnHistory[245][kColumnHistoryDepth];
int gColumnHistoryIndex = 0;
uint16_t gCurvePreviousY[2][245];
uint16_t gPreviousLogicWord = 0;
uint8_t gTraceOnChartPage = 1;

uint16_t gPlotHeight = kMaxPlotHeight;
int gTraceAreaHeight = kMaxPlotHeight;
int gLogicAreaTop = kMaxPlotHeight;
int gLogicAreaHeight = 0;
int gLogicAreaTraces = 0;
uint8_t gLegendShown = 0;
int gLegendHeight = 0;
uint8_t gVerticalChart = 0;

namespace {

const bool gHistoryCleared = (ResetTraceColumnHistory(), true);

bool LogicTracesShown() { return gSetup.LogicEnabled != 0 && gSetup.LogicChannelCount > 0; }

uint32_t Lightened(uint32_t colour) {
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t part = (colour >> shift) & 0xFF;
        result |= ((part + 0xFF) / 2) << shift;
    }
    return result;
}

void DrawLogicTraces(uint16_t word) {
    int count = std::min(gLogicAreaTraces, kMaxLogicTraces);
    const int area = gLogicAreaHeight;
    // A logic count of 0 or an area too small for one trace draws nothing,
    // and no trace is drawn past the bottom of the logic area.
    if (count <= 0 || area < 3) return;
    const int height = std::max(1, (area - 2 * count) / count);
    while (count > 0 && count * (height + 2) > area) --count;
    const bool thin = (gSetup.LogicBandOption & 1) != 0;
    for (int i = 0; i < count; ++i) {
        const int top = gLogicAreaTop + i * (height + 2) + 1;
        const int bottom = top + height - 1;
        const bool now = (word >> i) & 1;
        const bool before = (gPreviousLogicWord >> i) & 1;
        const uint32_t colour = GetLogicTraceColour(i);
        if (now && before) {
            PlotColumnSegment(top, top, colour);
        } else if (now != before) {
            PlotColumnSegment(top, bottom, colour);
        } else {
            PlotColumnSegment(thin ? bottom : std::max(top, bottom - 1), bottom, colour);
        }
    }
}

bool ChannelDrawn(int channel) {
    if (gSetup.AnalysisMode != 0) return channel < GetViewChannelCount();
    return ChannelSetHas(gDisplayChannelSet, channel) != 0 && ChannelSetHas(gSetup.RecordedChannels, channel) != 0;
}

TraceBand BandOf(int channel, int rank) {
    TraceBand band = gTraceOnChartPage != 0 ? GetChannelBand(channel) : GetRankBand(rank);
    // Nothing the layout hands over reaches past the plot.
    const int rows = std::min<int>(gPlotHeight, kMaxPlotHeight);
    band.top = std::clamp(band.top, 0, rows);
    band.height = std::clamp(band.height, 0, rows - band.top);
    return band;
}

// What a column looks up for a channel, kept for the rows of one update
// (ColumnLayoutHold): looking the band and colours up again for every
// channel of every row cost more than the drawing itself. An entry is
// good while its generation is the held one; 0 holds nothing.
constexpr int kLookSlots = 245;
struct BandLook {
    uint32_t generation = 0;
    TraceBand band{};
};
struct ColourLook {
    uint32_t generation = 0;
    uint32_t trace = 0;
    uint32_t reference = 0;
};
BandLook gBandByChannel[kLookSlots];
BandLook gBandByRank[kLookSlots];
ColourLook gColourOf[kLookSlots];
uint32_t gHeldGeneration = 0;
uint32_t gLastGeneration = 0;
uint8_t gHeldOnChartPage = 0;
// The live row whose display frame gReviewFrame holds, built under the
// held generation (0: none).
uint32_t gBuiltGeneration = 0;
int gBuiltRow = -1;

TraceBand BandOfDrawn(int channel, int rank) {
    if (gHeldGeneration == 0 || channel < 0 || channel >= kLookSlots || rank < 0 || rank >= kLookSlots) {
        return BandOf(channel, rank);
    }
    BandLook& look = gHeldOnChartPage != 0 ? gBandByChannel[channel] : gBandByRank[rank];
    if (look.generation != gHeldGeneration) {
        look.band = BandOf(channel, rank);
        look.generation = gHeldGeneration;
    }
    return look.band;
}

ColourLook LookColoursUp(int channel) {
    const uint32_t trace = GetTraceColour(channel);
    return {gHeldGeneration, trace, Lightened(trace)};
}

ColourLook ColoursOf(int channel) {
    if (gHeldGeneration == 0 || channel < 0 || channel >= kLookSlots) return LookColoursUp(channel);
    ColourLook& look = gColourOf[channel];
    if (look.generation != gHeldGeneration) look = LookColoursUp(channel);
    return look;
}

void DrawChannel(int kind, int channel, int rank) {
    const uint16_t code = gReviewFrame[channel];
    const TraceBand band = BandOfDrawn(channel, rank);
    if (band.height <= 0) return;
    const int y = band.top + static_cast<int>(static_cast<uint16_t>(~code) * static_cast<int64_t>(band.height) / 65536);
    if (kind != 0) {
        uint16_t& previous = gCurvePreviousY[kind - 1][channel];
        const uint32_t colour = kind == 1 ? ColoursOf(channel).reference : gSetup.TemplateColour;
        PlotColumnSegment(previous == kNoColumnY ? y : previous, y, colour);
        previous = static_cast<uint16_t>(y);
        return;
    }
    uint16_t* history = gColumnHistory[channel];
    history[gColumnHistoryIndex] = static_cast<uint16_t>(y);
    const ColumnSpan span =
        TraceColumnSpan(history, gColumnHistoryIndex, y, gSetup.thickness[channel], band.top, band.height);
    PlotColumnSegment(span.lo, span.hi, ColoursOf(channel).trace);
}

}  // namespace

ColumnLayoutHold::ColumnLayoutHold() : saved_(gHeldGeneration) {
    if (++gLastGeneration == 0) {
        // Generations start again: none of the old ones may pass for new.
        for (BandLook& look : gBandByChannel) look.generation = 0;
        for (BandLook& look : gBandByRank) look.generation = 0;
        for (ColourLook& look : gColourOf) look.generation = 0;
        gBuiltGeneration = 0;
        gLastGeneration = 1;
    }
    gHeldGeneration = gLastGeneration;
    gHeldOnChartPage = gTraceOnChartPage;
}
ColumnLayoutHold::~ColumnLayoutHold() { gHeldGeneration = saved_; }

void ResetTraceColumnHistory() {
    for (auto& channel : gColumnHistory) std::fill(std::begin(channel), std::end(channel), kNoColumnY);
    for (auto& curve : gCurvePreviousY) std::fill(std::begin(curve), std::end(curve), kNoColumnY);
    gColumnHistoryIndex = 0;
}

ColumnSpan TraceColumnSpan(const uint16_t history[kColumnHistoryDepth], int index, int y, int thickness, int bandTop,
                           int bandHeight) {
    static_assert((kColumnHistoryDepth & (kColumnHistoryDepth - 1)) == 0, "the history wraps by a mask");
    const int t = std::clamp(thickness, 1, kColumnHistoryDepth);
    ColumnSpan span{y, y};
    for (int k = 1; k <= std::min(t, kColumnHistoryDepth - 1); ++k) {
        const uint16_t earlier = history[(index - k) & (kColumnHistoryDepth - 1)];
        if (earlier == kNoColumnY) continue;
        span.lo = std::min<int>(span.lo, earlier);
        span.hi = std::max<int>(span.hi, earlier);
    }
    if (t > 1) {
        const int half = (t - 1) / 2;
        span.lo = std::max(span.lo - half, bandTop);
        span.hi = std::min(span.hi + t - half, bandTop + bandHeight - 1);
    }
    return span;
}

void DrawTraceColumn(int kind, int row) {
    // A row sharing its column with the next is drawn twice running: the
    // second time, inside one update, finds its display frame as the first
    // built it (building it again gives the same frame).
    const bool built = kind == 0 && gHeldGeneration != 0 && gBuiltGeneration == gHeldGeneration && gBuiltRow == row;
    if (!built) BuildDisplayRow(kind, row);
    gBuiltGeneration = kind == 0 ? gHeldGeneration : 0;
    gBuiltRow = row;
    if (kind == 0 && LogicTracesShown()) {
        const uint16_t word = gReviewFrame[kLogicWordChannel];
        DrawLogicTraces(word);
        gPreviousLogicWord = word;
    }
    if (kind == 2) {
        for (int curve = 0; curve < 2 && gReviewFrame[curve] != kNoDisplayCode; ++curve) DrawChannel(kind, curve, curve);
        return;
    }
    const int installed = std::clamp(gInstalledChannels, 0, kSpecialChannelFirst);
    // The sets ChannelDrawn reads, joined once a row: asking them channel
    // by channel cost more than drawing the idle chart's few traces.
    const bool items = gSetup.AnalysisMode != 0;
    ChannelSet drawn = gDisplayChannelSet;
    ChannelSetIntersect(&drawn, gSetup.RecordedChannels);
    const bool functions = gDisplayChannelSet.FunctionFlag != 0 && gSetup.RecordedChannels.FunctionFlag != 0;
    int rank = 0;
    for (int c = 0; c < kChannelSlots; ++c) {
        if (c == installed) c = kSpecialChannelFirst;
        const bool shown = items ? ChannelDrawn(c)
                                 : ((drawn.Words[c >> 5] >> (c & 31)) & 1u) != 0 &&
                                       (c < kFunctionChannelFirst || functions);
        if (!shown || gReviewFrame[c] == kNoDisplayCode) continue;
        DrawChannel(kind, c, rank++);
    }
}

void DrawTraceStep(int row) {
    if (gReferenceShown != 0) DrawTraceColumn(1, row);
    DrawTraceColumn(0, row);
    gColumnHistoryIndex = (gColumnHistoryIndex + 1) % kColumnHistoryDepth;
}

void ComputeLogicArea() {
    int height = std::clamp(gTraceAreaHeight, 0, kMaxPlotHeight);
    gLogicAreaHeight = 0;
    gLogicAreaTraces = 0;
    if (LogicTracesShown() && gLogicTraceHeightMax > 0) {
        gLogicAreaHeight = std::min(gSetup.LogicTraceHeight * height / gLogicTraceHeightMax, height);
        gLogicAreaTraces = std::min<int>(gSetup.LogicChannelCount, kMaxLogicTraces);
        height -= gLogicAreaHeight;
    }
    gPlotHeight = static_cast<uint16_t>(std::min(height / 8 * 8, 4088));
    gLogicAreaTop = gPlotHeight;
}

void ComputeLegendLayout() {
    gLegendHeight = 0;
    if (gLegendShown == 0) return;
    int n = CountSelectedChannels(gSetup.RecordedChannels);
    if (LogicTracesShown()) n += gSetup.LogicChannelCount;
    if (gSetup.AnalysisMode != 0) n = gSetup.AnalysisItemCount;
    const int rows = (n + 3) / 4;
    gLegendHeight = (rows + 1) * gLineHeight;
}

void UpdateTraceViewLayout() {
    ComputeLegendLayout();
    // The plot is the chart page's trace area (the whole trace bitmap until
    // a page has laid itself out), never larger than the bitmap.
    // Divisions stay rounded: no display option of this build turns it off.
    // The XY page plots in its square.
    // The live power-analysis view plots in its scope.
    const bool xy = gCurrentPageId == kXyPageId;
    const bool scope = gCurrentPageId == kEpaLiveViewPageId;
    const float ftWidth = scope ? gEpaScopeWidth.load() : gFtTraceWidth.load();
    const float ftHeight = scope ? gEpaScopeHeight.load() : gFtTraceHeight.load();
    const int width = static_cast<int>(std::lround(xy ? gXyPlotSize.load() : ftWidth));
    const int height = static_cast<int>(std::lround(xy ? gXyPlotSize.load() : ftHeight));
    gPlotWidth = static_cast<uint16_t>(std::clamp<int>(width, 1, std::min<int>(gTraceBitmapStride, kMaxPlotWidth)));
    gTraceAreaHeight = std::clamp<int>(height, 0, std::min<int>(gTraceBitmapHeight, kMaxPlotHeight));
    ComputeLogicArea();
    gTracePlotRows = std::min(gPlotHeight + gLogicAreaHeight, kMaxPlotHeight);
    gVerticalChart = gSetup.ViewOption != 0 && gSetup.DisplayView != 1 ? 1 : 0;
    UpdateTimeAxisScale();
}
