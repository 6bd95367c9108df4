// What an update of the scrolling trace draws, against references kept
// here: its pixels against the same update whose segments are filled one
// pixel at a time through the pixel accessors, and its segments against
// the same rows drawn one step at a time outside any update (every band
// and colour looked up afresh), for charts of several zones, overwrite
// mode, a vertical chart, logic traces, the reference curve, a wrapped
// ring and a layout changed between updates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "acquisition/frame_envelope.h"
#include "acquisition/memory_blocks.h"
#include "acquisition/module_bus.h"
#include "acquisition/review_window.h"
#include "acquisition/trace_ring.h"
#include "core/channel_scale.h"
#include "core/channel_set.h"
#include "core/legacy_drawing.h"
#include "core/setup_record.h"
#include "display/chart_bands.h"
#include "display/ft_page_state.h"
#include "display/trace_bitmaps.h"
#include "display/trace_column.h"
#include "display/trace_renderer.h"
#include "display/trace_view.h"

namespace {

constexpr int kChannels[] = {0, 1, 2, 5, 7, 204};   // 204: a function channel

struct DrawCase {
    const char* name;
    uint8_t vertical;
    uint8_t overwrite;
    int screens;             // zones of the chart page; 0: bands by rank
    int logicTraces;
    uint8_t reference;       // the reference curve drawn too
    int startRow;            // the ring's write index before the first row
    float timePerColumn;     // µs, rows a millisecond
    uint16_t rowLimit;
    std::vector<int> rowsPerUpdate;
    int changeBefore;        // the update before which zones and colours change, -1 none
};

void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.name; }

const DrawCase kCases[] = {
    {"one zone", 0, 0, 1, 0, 0, 0, 1000.0f, 599, {30, 30, 30}, -1},
    {"three zones, thick traces, rows sharing a column", 0, 0, 3, 0, 0, 0, 4000.0f, 599, {30, 17, 40}, -1},
    {"zones and colours changed between updates", 0, 0, 4, 0, 0, 0, 2000.0f, 599, {30, 30, 30}, 1},
    {"bands by rank, changed between updates", 0, 0, 0, 0, 0, 0, 1000.0f, 599, {25, 25, 25}, 2},
    {"logic traces under the zones", 0, 0, 2, 8, 0, 0, 1000.0f, 599, {30, 30}, -1},
    {"the reference curve over the live one", 0, 0, 2, 0, 1, 0, 3000.0f, 599, {30, 30}, 1},
    {"the ring wraps inside an update", 0, 0, 2, 4, 0, kTraceRingRows - 12, 1000.0f, 599, {30, 30}, -1},
    {"the draw origin wraps past the bitmap's width", 0, 0, 2, 0, 0, 0, 1000.0f, 599, {400, 400, 400}, 1},
    {"rows past the bitmap land on its last", 0, 0, 1, 6, 0, 0, 1000.0f, 900, {30, 30}, -1},
    {"overwrite mode wraps the column", 0, 1, 3, 4, 1, 0, 1000.0f, 599, {600, 500, 30}, 1},
    {"a vertical chart", 1, 0, 3, 4, 0, 0, 2000.0f, 599, {30, 30, 30}, 1},
    {"a vertical chart whose origin wraps", 1, 0, 2, 0, 1, 0, 1000.0f, 599, {300, 300, 300}, 2},
    {"a vertical chart in overwrite mode", 1, 1, 2, 4, 0, 0, 1000.0f, 599, {500, 300}, -1},
};

// The pixel the segment primitive must have written, the bitmap's layout
// worked out for every pixel through the accessors.
uint32_t& ReferencePixel(int x, int y) {
    return gTraceOverwriteMode ? gTraceShowBitmap[y * gTraceBitmapStride + x] : TraceDrawPixel(x, y);
}

void ReferenceSegment(int from, int to, uint32_t colour) {
    if (from > to) std::swap(from, to);
    to = std::min(to, static_cast<int>(gPlotRowLimit));
    from = std::max(from, 0);
    const uint32_t pixel = ColourToOpaqueArgb(colour);
    const int stride = gTraceBitmapStride, rows = gTraceBitmapHeight;
    if (gVerticalChart) {
        const int row = std::min<int>(gTraceColumnPos, rows - 1);
        for (int x = from; x <= std::min(to, stride - 1); ++x) ReferencePixel(x, row) = pixel;
        return;
    }
    const int x = std::clamp(ColumnsPerScreen() - gTraceColumnPos - 1, 0, stride - 1);
    for (int y = from; y <= to; ++y) ReferencePixel(x, std::min(y, rows - 1)) = pixel;
}

const TraceDrawingHooks kReferencePainter = {ReferenceSegment, nullptr, nullptr};

// A segment as asked for, with the step it belongs to.
struct Segment {
    int from, to;
    uint32_t colour;
    int column;
    int step;   // the history index: one a step
    int row;    // the ring row the update is drawing
    bool operator==(const Segment& o) const {
        return from == o.from && to == o.to && colour == o.colour && column == o.column && step == o.step;
    }
};
std::vector<Segment> gSegments;

const TraceDrawingHooks kRecorder = {
    [](int from, int to, uint32_t colour) {
        gSegments.push_back({from, to, colour, gTraceColumnPos, gColumnHistoryIndex, gTraceDrawIndex});
    },
    nullptr, nullptr};

// What the column drawing carries from one step to the next.
struct ColumnState {
    std::vector<uint16_t> history, curves;
    int index;
    uint16_t logic;
    static ColumnState Take() {
        ColumnState s;
        s.history.assign(&gColumnHistory[0][0], &gColumnHistory[0][0] + sizeof gColumnHistory / sizeof(uint16_t));
        s.curves.assign(&gCurvePreviousY[0][0], &gCurvePreviousY[0][0] + sizeof gCurvePreviousY / sizeof(uint16_t));
        s.index = gColumnHistoryIndex;
        s.logic = gPreviousLogicWord;
        return s;
    }
    void Put() const {
        std::copy(history.begin(), history.end(), &gColumnHistory[0][0]);
        std::copy(curves.begin(), curves.end(), &gCurvePreviousY[0][0]);
        gColumnHistoryIndex = index;
        gPreviousLogicWord = logic;
    }
};

class TraceUpdateDrawing : public ::testing::TestWithParam<DrawCase> {
protected:
    void SetUp() override {
        setup_ = gSetup;
        zones_ = SaveZones();
        traceHeight_ = gFtTraceHeight;
        installed_ = gInstalledChannels;
        memset(&gSetup, 0, sizeof gSetup);
        InitLegacyScreen();
        AllocateTraceBitmaps();
        SetTraceRowCostForTest(1.0);   // every row of these updates drawn
    }
    void TearDown() override {
        SetTraceDrawingForTest(nullptr);
        SetTraceRowCostForTest(0.0);
        gReferenceShown = 0;
        gTraceOnChartPage = 1;
        gTraceOverwriteMode = 0;
        gVerticalChart = 0;
        gPlotRowLimit = 599;
        ResetTraceView();
        ClearTraceBitmaps();
        RestoreZones(zones_);
        gFtTraceHeight = traceHeight_;
        gInstalledChannels = installed_;
        gSetup = setup_;
    }

    struct Zones {
        std::vector<int8_t> screenOf;
        uint8_t screens, logicAbove;
    };
    static Zones SaveZones() {
        Zones z{{}, gZoneSettings.screens, gZoneSettings.logicAbove};
        for (auto& s : gZoneSettings.screenOf) z.screenOf.push_back(s);
        return z;
    }
    static void RestoreZones(const Zones& z) {
        for (size_t i = 0; i < z.screenOf.size(); ++i) gZoneSettings.screenOf[i] = z.screenOf[i];
        gZoneSettings.screens = z.screens;
        gZoneSettings.logicAbove = z.logicAbove;
    }

    // The same chart, ring and state for every run of a case.
    static void Start(const DrawCase& c) {
        memset(&gSetup, 0, sizeof gSetup);
        gInstalledChannels = 200;
        gSetup.BackgroundColour = 0x101010;
        gSetup.GridColour = 0x808080;
        gDisplayChannelSet = ChannelSet{};
        for (int channel : kChannels) {
            ChannelSetAdd(&gDisplayChannelSet, channel);
            ChannelSetAdd(&gSetup.RecordedChannels, channel);
            gSetup.thickness[channel] = static_cast<uint8_t>(1 + channel % 8);
            gSetup.color[channel] = 0x0F0F0Fu * static_cast<uint32_t>(channel + 1);
            gCodeOffset[channel] = 0.0f;
            gCodeScale[channel] = 1.0f;
            gScaleBottom[channel] = 0.0f;
            gScaleTop[channel] = 65536.0f;
        }
        gDisplayChannelSet.FunctionFlag = 1;
        gSetup.RecordedChannels.FunctionFlag = 1;
        gSetup.func_chX[0] = 1;   // channel 204 follows channel 1
        gSetup.func_chY[0] = 0xFF;
        gSetup.coeffFoncA[204] = 1.0f;
        gSetup.LogicEnabled = c.logicTraces > 0;
        gSetup.LogicChannelCount = static_cast<uint8_t>(c.logicTraces);
        gTraceOnChartPage = c.screens > 0;
        gZoneSettings.screens = static_cast<uint8_t>(std::max(c.screens, 1));
        gZoneSettings.logicAbove = 0;
        for (int channel = 0; channel < kChannelSlots; ++channel) {
            gZoneSettings.screenOf[channel] = static_cast<int8_t>(channel % std::max(c.screens, 1));
        }
        gFtTraceHeight = 560.0f;
        gPlotWidth = 1000;
        gPlotHeight = 560;
        gTraceAreaHeight = 600;
        gLogicAreaTop = 560;
        // A limit past the bitmap comes with logic traces reaching past it.
        gLogicAreaHeight = c.logicTraces > 0 ? (c.rowLimit > 599 ? 100 : 40) : 0;
        gLogicAreaTraces = c.logicTraces;
        gPlotRowLimit = c.rowLimit;
        gVerticalChart = c.vertical;
        gTraceOverwriteMode = c.overwrite;
        gReferenceShown = c.reference;
        gTraceLength = kTraceRingRows;
        gSamplePeriodUs = 1000.0f;
        gTimePerColumn = c.timePerColumn;
        for (int row = 0; row < kTraceRingRows; ++row) {
            for (int channel = 0; channel < kTraceLogicWord; ++channel) {
                gTraceRingCopy[row][channel] = static_cast<uint16_t>(row * 700 + 4000 * channel);
            }
            gTraceRingCopy[row][kTraceLogicWord] = 0;
        }
        stored_ = 0;
        ResetTraceView();
        ClearTraceBitmaps();
        ResetTraceColumnHistory();
        gPreviousLogicWord = 0;
        SetTraceRingWriteIndex(static_cast<uint16_t>(c.startRow));
        ResetTraceScroll();
        gSetup.BackgroundColour = 0x101010;
    }

    // Other zones and colours for the channels, as a page's step hands over.
    static void ChangeLayout(const DrawCase& c) {
        const int screens = std::max(c.screens, 1);
        if (c.screens > 0) gZoneSettings.screens = static_cast<uint8_t>(std::min(screens + 1, kMaxChartScreens));
        for (int channel : kChannels) {
            gZoneSettings.screenOf[channel] = static_cast<int8_t>((channel + 1) % gZoneSettings.screens);
            gSetup.color[channel] ^= 0x00FF00u;
        }
        gPlotHeight = 520;   // the rank bands follow the plot
    }

    // Rows as the tick stores them, each the next of one steep and varied
    // sequence: segments of many rows, thick spans, logic bits toggling.
    static void StoreRows(int n) {
        for (int i = 0; i < n; ++i) {
            const int w = LoadTraceRingPosition().writeIndex % kTraceRingRows;
            const int k = stored_++;
            StoreTraceRow();
            for (int channel = 0; channel < kTraceLogicWord; ++channel) {
                gTraceRing[w][channel] = static_cast<uint16_t>(k * (1200 + 977 * channel) + 311 * channel);
            }
            gTraceRing[w][kTraceLogicWord] = static_cast<uint16_t>(k * 0x9E37u >> 3);
        }
    }
    static inline int stored_ = 0;

    struct Picture {
        std::vector<uint32_t> draw, show;
    };
    // The updates of the case with the segments drawn by `hooks`.
    static Picture Draw(const DrawCase& c, const TraceDrawingHooks* hooks) {
        Start(c);
        SetTraceDrawingForTest(hooks);
        for (size_t u = 0; u < c.rowsPerUpdate.size(); ++u) {
            if (static_cast<int>(u) == c.changeBefore) ChangeLayout(c);
            StoreRows(c.rowsPerUpdate[u]);
            UpdateScrollingTrace();
        }
        SetTraceDrawingForTest(nullptr);
        const size_t pixels = static_cast<size_t>(gTraceBitmapStride) * gTraceBitmapHeight;
        Picture p;
        for (int y = 0; y < gTraceBitmapHeight; ++y) {
            for (int x = 0; x < gTraceBitmapStride; ++x) p.draw.push_back(TraceDrawPixel(x, y));
        }
        p.show.assign(gTraceShowBitmap, gTraceShowBitmap + pixels);
        return p;
    }

    SetupRecord setup_;
    Zones zones_;
    float traceHeight_ = 0.0f;
    int installed_ = 0;
};

int DifferentPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

TEST_P(TraceUpdateDrawing, ThePixelsAreThoseOfItsSegmentsFilledPixelByPixel) {
    const DrawCase& c = GetParam();
    const Picture drawn = Draw(c, nullptr);
    const Picture reference = Draw(c, &kReferencePainter);
    const uint32_t background = ColourToOpaqueArgb(0x101010);
    const auto traced = [&](const std::vector<uint32_t>& v) {
        return std::count_if(v.begin(), v.end(), [&](uint32_t p) { return p != 0 && p != background; });
    };
    ASSERT_GT(traced(c.overwrite ? reference.show : reference.draw), 1000) << "the case draws traces";
    EXPECT_EQ(DifferentPixels(drawn.draw, reference.draw), 0) << "draw bitmap";
    EXPECT_EQ(DifferentPixels(drawn.show, reference.show), 0) << "show bitmap";
}

// Each update's segments against its steps drawn again one by one, from
// the column state the update started with, with the layout as it is.
TEST_P(TraceUpdateDrawing, EachUpdateDrawsWhatItsStepsDrawnAloneDraw) {
    const DrawCase& c = GetParam();
    Start(c);
    for (size_t u = 0; u < c.rowsPerUpdate.size(); ++u) {
        if (static_cast<int>(u) == c.changeBefore) ChangeLayout(c);
        StoreRows(c.rowsPerUpdate[u]);
        const ColumnState before = ColumnState::Take();
        gSegments.clear();
        SetTraceDrawingForTest(&kRecorder);
        UpdateScrollingTrace();
        const std::vector<Segment> updated = gSegments;
        const ColumnState after = ColumnState::Take();
        const uint16_t column = gTraceColumnPos;
        ASSERT_FALSE(updated.empty()) << "update " << u;
        // The steps of the update: runs of one history index.
        struct Step {
            int column, row;
        };
        std::vector<Step> steps;
        for (size_t i = 0; i < updated.size(); ++i) {
            if (i + 1 == updated.size() || updated[i + 1].step != updated[i].step) {
                steps.push_back({updated[i].column, updated[i].row});
            }
        }
        before.Put();
        gSegments.clear();
        for (const Step& s : steps) {
            gTraceColumnPos = static_cast<uint16_t>(s.column);
            DrawTraceStep(s.row);
        }
        SetTraceDrawingForTest(nullptr);
        ASSERT_EQ(gSegments.size(), updated.size()) << "update " << u;
        for (size_t i = 0; i < updated.size(); ++i) {
            ASSERT_EQ(gSegments[i], updated[i]) << "update " << u << ", segment " << i;
        }
        after.Put();
        gTraceColumnPos = column;
    }
}

INSTANTIATE_TEST_SUITE_P(Charts, TraceUpdateDrawing, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
});

}  // namespace
