#include "display/trace_renderer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <utility>

#include "acquisition/memory_blocks.h"
#include "acquisition/run_control.h"
#include "acquisition/trace_ring.h"
#include "core/instrument_locks.h"
#include "core/legacy_drawing.h"
#include "core/setup_record.h"
#include "core/ui_command.h"
#include "display/display_pages.h"
#include "display/threshold_marks.h"
#include "display/trace_bitmaps.h"
#include "display/trace_column.h"
#include "display/trace_view.h"
#include "platform/os/os_sync.h"
#include "storage/event_markers.h"

uint16_t gTraceColumnPos = 0;
uint16_t gLastColumnPos = 0;
uint16_t gPlotRowLimit = 599;
uint8_t gTraceOverwriteMode = 0;
int16_t gTraceReadIndex = 0;
int16_t gTraceDrawIndex = 0;
float gTraceSampleTime = 0.0f;
float gTraceColumnEnd = 0.0f;
uint8_t gFirstColumnDrawn = 0;
uint32_t gTraceRowsRendered = 0;
int32_t gGridColumnCounter = 0;
float gNextMajorGridTime = 0.0f;
float gNextMinorGridTime = 0.0f;
float gMajorGridStep = 0.0f;
float gMinorGridStep = 0.0f;
float gGridPhase = 0.0f;
int gTracePlotRows = 600;

namespace {

constexpr int kColumnCountLimit = 10001;
constexpr int kSamplesPerUpdateLimit = 10000;
constexpr int kPresentationBands = 10;
constexpr uint32_t kDataWaitMs = 5000;

const TraceDrawingHooks* gHooks = nullptr;

// An update draws its rows under the data lock that the tick and the main
// loop need too. Where drawing a row takes longer than a row's period (a
// slowed build, a page stalled), an update that drew every row that had
// arrived lasted longer than the one before, up to a whole ring: the
// display then held the lock nearly all the time, and the main loop,
// getting one pass a second, kept the modules' first inputs out of the
// scan for their temperature cycle for seconds. Rows beyond what
// kDrawBudgetUs draws at the cost the last update measured are passed over:
// their time is counted and their columns scrolled in blank, the newest
// rows drawn. A redraw of the whole ring is drawn a budget at a time. At
// full speed a whole screen fits the budget many times over.
constexpr double kDrawBudgetUs = 100000.0;
constexpr int kRowsAlwaysDrawn = 30;
constexpr int kRowsMeasuredMin = 8;
double gRowCostUs = 0.0;
bool gRowCostFixed = false;  // by a test
// A redraw left rows for the updates after it. Atomic: a page's refresh
// asks for the rest without the locks the drawing takes.
std::atomic<bool> gRedrawOwed{false};

// A test double drawing stands for no real cost: its updates draw every row.
int RowsWithinBudget() {
    if ((gHooks != nullptr && !gRowCostFixed) || gRowCostUs <= 0.0) return kTraceRingRows;
    return std::max(kRowsAlwaysDrawn, static_cast<int>(kDrawBudgetUs / gRowCostUs));
}

void NoteRowCost(std::chrono::steady_clock::duration spent, int rows) {
    if (gHooks != nullptr || gRowCostFixed || rows < kRowsMeasuredMin) return;
    gRowCostUs = std::chrono::duration<double, std::micro>(spent).count() / rows;
}

OsCriticalSection* Section() {
    static OsCriticalSection* section = OsCreateCriticalSection();
    return section;
}

int Stride() { return gTraceBitmapStride; }
int BitmapRows() { return gTraceBitmapHeight; }
bool HaveBitmaps() { return gTraceDrawBitmap != nullptr && gTraceShowBitmap != nullptr; }
int RingLength() { return std::clamp<int>(static_cast<int>(gTraceLength), 1, kTraceRingRows); }
int PlotHeight() { return std::clamp<int>(gPlotHeight, 1, BitmapRows()); }

// The draw bitmap scrolls by moving its origin, not its pixels: chart
// column x of a row is at (x + gDrawOrigin) % stride on the horizontal
// chart, chart row y at (y + gDrawOrigin) % rows on the vertical chart.
// Composing the show bitmap then copies it in two pieces, and a scroll
// writes only the columns it opens, where moving the pixels cost a whole
// bitmap's copy every refresh.
int gDrawOrigin = 0;
uint8_t gDrawOriginVertical = 0;  // the axis gDrawOrigin counts along

// Puts the pixels back where the origin 0 has them (on the axis they were
// scrolled along), so that a change of axis finds the chart as it was.
void SettleDrawOrigin() {
    if (gDrawOrigin == 0 || gTraceDrawBitmap == nullptr) {
        gDrawOriginVertical = gVerticalChart;
        return;
    }
    const size_t stride = static_cast<size_t>(Stride());
    const size_t rows = static_cast<size_t>(BitmapRows());
    uint32_t* first = gTraceDrawBitmap;
    if (gDrawOriginVertical) {
        std::rotate(first, first + static_cast<size_t>(gDrawOrigin % BitmapRows()) * stride, first + rows * stride);
    } else {
        const size_t shift = static_cast<size_t>(gDrawOrigin % Stride());
        for (size_t y = 0; y < rows; ++y) std::rotate(first + y * stride, first + y * stride + shift, first + (y + 1) * stride);
    }
    gDrawOrigin = 0;
    gDrawOriginVertical = gVerticalChart;
}

uint32_t& DrawPixelAt(int x, int y) {
    if (gDrawOriginVertical != gVerticalChart) SettleDrawOrigin();
    if (gVerticalChart) return gTraceDrawBitmap[((y + gDrawOrigin) % BitmapRows()) * Stride() + x];
    return gTraceDrawBitmap[y * Stride() + (x + gDrawOrigin) % Stride()];
}

// Guarded by the renderer's lock.
bool gDrawingOnShowBitmap = false;

uint32_t& TargetPixel(int x, int y) {
    return gTraceOverwriteMode || gDrawingOnShowBitmap ? gTraceShowBitmap[y * Stride() + x] : DrawPixelAt(x, y);
}

// Where a composition draws: the show bitmap, or the page's pixels while
// a composition is made straight into them. Guarded by the renderer's lock.
uint32_t* gComposeTarget = nullptr;

uint32_t* ComposedPixels() { return gComposeTarget != nullptr ? gComposeTarget : gTraceShowBitmap; }

// The picture of the draw bitmap, its origin undone, written over `to`.
void CopyDrawTo(uint32_t* to) {
    if (gDrawOriginVertical != gVerticalChart) SettleDrawOrigin();
    const size_t stride = static_cast<size_t>(Stride());
    const size_t rows = static_cast<size_t>(BitmapRows());
    const uint32_t* from = gTraceDrawBitmap;
    if (gVerticalChart) {
        const size_t first = static_cast<size_t>(gDrawOrigin % BitmapRows());
        std::memcpy(to, from + first * stride, (rows - first) * stride * sizeof(uint32_t));
        std::memcpy(to + (rows - first) * stride, from, first * stride * sizeof(uint32_t));
        return;
    }
    const size_t first = static_cast<size_t>(gDrawOrigin % Stride());
    for (size_t y = 0; y < rows; ++y) {
        std::memcpy(to + y * stride, from + y * stride + first, (stride - first) * sizeof(uint32_t));
        std::memcpy(to + y * stride + stride - first, from + y * stride, first * sizeof(uint32_t));
    }
}

// The pixel column of a column position on the horizontal chart.
int ColumnX(int position) {
    const int x = ColumnsPerScreen() - position - 1;
    return std::clamp(x, 0, Stride() - 1);
}

void StepColumn() {
    if (gTraceColumnPos > 0) {
        --gTraceColumnPos;
    } else if (gTraceOverwriteMode) {
        gTraceColumnPos = static_cast<uint16_t>(ColumnsPerScreen() - 1);
    }
}

void DrawRingRow(int index) {
    DrawTraceStep(index);
    gFirstColumnDrawn = 1;
}

// Columns the new samples need, counted up to the bound.
int CountNewColumns(float target) {
    int f = 0;
    while (f < kColumnCountLimit && gTraceColumnEnd + f * gTimePerColumn < target) ++f;
    return f;
}

void DrawSamples(int count) {
    const int length = RingLength();
    const int drawn = std::min(count, kSamplesPerUpdateLimit);
    for (int i = 0; i < drawn; ++i) {
        gTraceSampleTime += gSamplePeriodUs;
        if (gTraceSampleTime <= gTraceColumnEnd) {
            DrawRingRow(gTraceDrawIndex);
            DrawRingRow(gTraceDrawIndex);
        } else {
            StepColumn();
            gTraceColumnEnd += gTimePerColumn;
            while (gTraceSampleTime > gTraceColumnEnd && gTraceColumnPos != 0) {
                DrawRingRow(gTraceDrawIndex);
                StepColumn();
                gTraceColumnEnd += gTimePerColumn;
            }
            DrawRingRow(gTraceDrawIndex);
        }
        gTraceDrawIndex = static_cast<int16_t>((gTraceDrawIndex + 1) % length);
    }
}

// The columns of rows passed over for the budget stay as the scroll left
// them: the first row drawn after them opens the column its time falls in
// (a stall's first row, by contrast, is drawn across the stall).
void SkipColumns(float span) {
    if (span <= 0.0f) return;
    gTraceSampleTime += span;
    while (gTraceSampleTime > gTraceColumnEnd + gTimePerColumn && gTraceColumnPos != 0) {
        StepColumn();
        gTraceColumnEnd += gTimePerColumn;
    }
}

void Renormalise(float target) {
    gTraceSampleTime = target;
    if (gTraceSampleTime >= gTraceColumnEnd) {
        gTraceSampleTime -= gTraceColumnEnd;
        gTraceColumnEnd = 0.0f;
    } else {
        gTraceColumnEnd -= gTraceSampleTime;
        gTraceSampleTime = 0.0f;
    }
}

// A composition held back while nothing painted the screen: the show
// bitmap is made from the draw bitmap only when something reads it. Guarded
// by the renderer's lock.
bool gCompositionHeld = false;

// The overlays of a composition drawn from the bitmaps and the settings
// alone, so that drawing them later gives the picture drawing them now
// would: the template band reads the ring, which the tick writes on, and a
// stored run's grid restarts its division clock as it is drawn.
bool CompositionCanWait() {
    return gTemplateShown != 1 && (gLiveTraceRun == 0 || gSetup.DisplayView == 1);
}

void ComposeInto(uint32_t* pixels) {
    gComposeTarget = pixels;
    CopyDrawTo(pixels);
    DrawChannelTraces();
    gComposeTarget = nullptr;
}

void Compose() {
    gCompositionHeld = false;
    ComposeInto(gTraceShowBitmap);
}

// The picture composed on the page's pixels alone: the show bitmap is then
// composed only when something reads it, as a held composition is. Only
// where the composition could wait, and not on the XY view, whose lines
// are drawn into the show bitmap itself.
bool ComposeStraightOntoPage(bool wait) {
    if (!CompositionCanWait() || gSetup.DisplayView == 1 || !HaveBitmaps()) return false;
    if (!ComposeOntoPage(ComposeInto, wait)) return false;
    gCompositionHeld = true;
    return true;
}

void ComposeAndPresent() {
    if (!HaveBitmaps()) return;
    if (gTraceOverwriteMode) {
        DrawMarkersOnTrace();
        PresentTraceBitmapWhenShown();
        return;
    }
    // An idle chart nobody watches scrolls on every refresh: composing each
    // scroll was a whole bitmap's copy that no one saw.
    if (CompositionCanWait() && HoldTracePresentation()) {
        gCompositionHeld = true;
        return;
    }
    // Shown at once: composed on the page, unless it is busy or there is none.
    if (ComposeStraightOntoPage(false)) return;
    Compose();
    PresentTraceBitmapWhenShown();
}

// Inside the renderer's lock.
void ComposeHeldPicture() {
    if (gCompositionHeld && HaveBitmaps()) Compose();
    gCompositionHeld = false;
}

// Inside the renderer's lock: a paint reads the page's pixels, so a held
// composition is made there and the show bitmap waits for its own reader.
void FlushHeldPicture() {
    if (gCompositionHeld && TracePresentationHeld() && ComposeStraightOntoPage(true)) return;
    ComposeHeldPicture();
    PresentHeldTraceBitmap();
}

void FillBackground(uint32_t* from, size_t count) {
    std::fill(from, from + count, ColourToOpaqueArgb(gSetup.BackgroundColour));
}

void GridPixel(int x, int y, uint32_t word) {
    uint32_t* pixels = ComposedPixels();
    if (x < 0 || x >= Stride() || y < 0 || y >= BitmapRows() || pixels == nullptr) return;
    pixels[y * Stride() + x] = word;
}

void DrawGridPattern(int position, const uint8_t* pattern) {
    const uint32_t grid = gSetup.GridColour;
    if (gVerticalChart) {
        const int row = std::clamp(position, 0, BitmapRows() - 1);
        for (int x = 0; x < ColumnsPerScreen(); ++x) {
            if (pattern != nullptr && pattern[x] != 0) GridPixel(x, row, grid);
        }
    } else {
        const int x = ColumnX(std::min(position, ColumnsPerScreen() - 1));
        for (int y = 0; y < PlotHeight(); ++y) {
            if (pattern != nullptr && pattern[y] != 0) GridPixel(x, y, grid);
        }
    }
    for (int mark = 0; mark < 2; ++mark) {
        for (int c = 0; c < 244; ++c) {
            const uint16_t row = gThresholdRows[c][mark];
            if (row == 0xFFFF) continue;
            if (gVerticalChart) {
                GridPixel(row, std::clamp(position, 0, BitmapRows() - 1), GetScrollTraceColour(c));
            } else {
                GridPixel(ColumnX(std::min(position, ColumnsPerScreen() - 1)), row, GetScrollTraceColour(c));
            }
        }
    }
}

const uint8_t* PatternOfKind(int kind) {
    const int index = kind >= 1 && kind <= 3 ? kind - 1 : 3;
    return gGridPatternRows[index];
}

}  // namespace

// The drawing primitives run thousands of times inside an update that
// already holds the lock: a thread that holds it does not take it again.
thread_local int tRendererLockDepth = 0;

RendererLock::RendererLock() {
    if (tRendererLockDepth++ != 0) return;
    OsEnterCriticalSection(Section());
    ComposeHeldPicture();
    if (TracePresentationHeld()) PresentHeldTraceBitmap();
}
RendererLock::RendererLock(ContinuingUpdate) {
    if (tRendererLockDepth++ == 0) OsEnterCriticalSection(Section());
}
RendererLock::~RendererLock() {
    if (--tRendererLockDepth == 0) OsLeaveCriticalSection(Section());
}

ShowBitmapDrawing::ShowBitmapDrawing() : saved_(gDrawingOnShowBitmap) { gDrawingOnShowBitmap = true; }
ShowBitmapDrawing::~ShowBitmapDrawing() { gDrawingOnShowBitmap = saved_; }

int ColumnsPerScreen() { return std::clamp<int>(gPlotWidth, 1, std::min<int>(Stride(), 1024)); }

void SetTraceDrawingForTest(const TraceDrawingHooks* hooks) { gHooks = hooks; }

void SetTraceRowCostForTest(double us) {
    RendererLock lock;
    gRowCostUs = us;
    gRowCostFixed = us > 0.0;
}

void UpdateScrollingTrace() {
    // The tick stores rows under the data lock: holding it while the rows
    // are read keeps a lap of the ring from overwriting the oldest row being
    // drawn. Always taken before the renderer's own lock.
    OsMutexLock data(gDataMutex, kDataWaitMs);
    if (!data.held()) return;
    // Draws nothing without new rows, and what it draws it presents.
    RendererLock lock{RendererLock::ContinuingUpdate{}};
    // Overwrite mode draws into the show bitmap: on the picture as shown.
    if (gTraceOverwriteMode) ComposeHeldPicture();
    // The ring's position is taken once: rows below it are whole, and the
    // running count tells how many arrived, laps included.
    const TraceRingPosition ring = LoadTraceRingPosition();
    const int length = RingLength();
    const uint32_t arrived = ring.rowsStored - gTraceRowsRendered;
    const int w = ring.writeIndex % length;
    if (arrived == 0 && gTraceReadIndex == w) return;
    gTraceRowsRendered = ring.rowsStored;
    int d = w - gTraceReadIndex;
    if (d < 0) d += length;
    // A stall longer than the ring: the rows it still holds are drawn (the
    // one at the write index is the tick's next), the others are gone but
    // their time is counted.
    double missedRows = 0.0;
    if (arrived > static_cast<uint32_t>(d)) {
        const int held = static_cast<int>(std::min<uint32_t>(arrived, static_cast<uint32_t>(length - 1)));
        missedRows = static_cast<double>(arrived - held);
        d = held;
        gTraceReadIndex = static_cast<int16_t>((w - d + length) % length);
    }
    // A redraw of rows the ring already holds (nothing new arrived: the
    // page built again, an ended run shown) draws the oldest rows the
    // budget allows and the rest on the updates after it. Nothing comes to
    // scroll them away: rows passed over here would stay blank for good.
    const int budget = RowsWithinBudget();
    int deferred = 0;
    if (arrived == 0 && d > budget) {
        deferred = d - budget;
        d = budget;
    }
    const int cutRows = std::max(0, d - budget);
    if (cutRows > 0) {
        d -= cutRows;
        gTraceReadIndex = static_cast<int16_t>((w - d + length) % length);
    }
    const float target = static_cast<float>(gTraceSampleTime + (d + missedRows + cutRows) * gSamplePeriodUs);
    int f = CountNewColumns(target);
    const int n = ColumnsPerScreen();
    if (f > n) f = n - 1;
    if (f > 0 && !gTraceOverwriteMode) ScrollTraceBitmap(static_cast<uint16_t>(f));
    gTraceSampleTime += static_cast<float>(missedRows * gSamplePeriodUs);
    gTraceDrawIndex = gTraceReadIndex;
    gTraceReadIndex = static_cast<int16_t>((w - deferred + length) % length);
    gRedrawOwed = deferred > 0;
    f = f + 1;
    if (!gTraceOverwriteMode) gTraceColumnPos = static_cast<uint16_t>(std::min(f, n));
    SkipColumns(static_cast<float>(cutRows * gSamplePeriodUs));
    const auto started = std::chrono::steady_clock::now();
    {
        const ColumnLayoutHold layout;
        DrawSamples(d);
    }
    NoteRowCost(std::chrono::steady_clock::now() - started, d);
    gLastColumnPos = gTraceColumnPos;
    Renormalise(target);
    ComposeAndPresent();
    // New samples: the chart page refreshes its channel list.
    PostUiCommand(kUiCommandChartRefresh, nullptr);
}

void FinishTraceRedraw() {
    if (!gRedrawOwed) return;
    {
        // Rows come again only once the ring is live: they are the live
        // chart's to draw, never drawn over a stored one.
        RendererLock lock;
        if (LoadTraceRingPosition().rowsStored != gTraceRowsRendered) {
            gRedrawOwed = false;
            return;
        }
    }
    UpdateScrollingTrace();
}

void RestartScrollingTrace() {
    OsMutexLock data(gDataMutex, kDataWaitMs);
    if (!data.held()) return;
    RendererLock lock;
    gTraceReadIndex = 0;
    gFirstColumnDrawn = 0;
    ClearColumnPeaks();
    ClearTraceBitmaps();
    gTraceRowsRendered = LoadTraceRingPosition().rowsStored;
    UpdateScrollingTrace();
}

void ResetTraceScroll() {
    RendererLock lock;
    const TraceRingPosition ring = LoadTraceRingPosition();
    const int length = RingLength();
    if (gTraceRingWrapped == 1) {
        gTraceReadIndex = static_cast<int16_t>(ring.writeIndex + 1 >= length ? 0 : ring.writeIndex + 1);
    } else {
        gTraceReadIndex = 0;
    }
    gTraceRowsRendered = ring.rowsStored;
    gRedrawOwed = false;
    gFirstColumnDrawn = 0;
    ClearColumnPeaks();
    gTraceSampleTime = 0.0f;
    gTraceColumnEnd = 0.0f;
    gGridColumnCounter = 0;
    gNextMajorGridTime = gGridPhase;
    gNextMinorGridTime = gGridPhase;
}

void ResetTraceView() {
    RendererLock lock;
    SetTraceRingWriteIndex(0);
    gTraceRingWrapped = 0;
    gTraceHold = 0;
    gTraceReadIndex = 0;
    gTraceClockMode = gSetup.TimeBaseFromChart == 1 && gSetup.AcquisitionModeOn == 0 ? 1 : 0;
    ResetTraceScroll();
}

namespace {

void ResetDrawPosition() {
    gDrawOrigin = 0;
    gDrawOriginVertical = gVerticalChart;
    gLastColumnPos = 0;
    gTraceColumnPos = 0;
}

void LayOutTrace(bool clearPixels) {
    OsMutexLock data(gDataMutex, kDataWaitMs);
    if (!data.held()) return;
    RendererLock lock;
    UpdateTraceViewLayout();
    UpdateAnnotationFlag();
    if (gSetup.DisplayView != 1) {
        if (clearPixels) {
            ClearTraceBitmaps();
        } else {
            ResetDrawPosition();
        }
    }
    LoadDisplayChannelSet();
}

}  // namespace

void ClearAndRedrawTrace() { LayOutTrace(true); }

void RedrawTraceBeforeClear() { LayOutTrace(false); }

void ClearTraceBitmaps() {
    RendererLock lock;
    const size_t pixels = static_cast<size_t>(Stride()) * BitmapRows();
    if (gTraceDrawBitmap != nullptr) std::memset(gTraceDrawBitmap, 0, pixels * sizeof(uint32_t));
    if (gTraceShowBitmap != nullptr) std::memset(gTraceShowBitmap, 0, pixels * sizeof(uint32_t));
    ResetDrawPosition();
}

void ClearColumnPeaks() {
    RendererLock lock;
    ResetTraceColumnHistory();
}

void ScrollTraceBitmap(uint16_t n) {
    RendererLock lock;
    if (gTraceDrawBitmap == nullptr || n == 0) return;
    if (gDrawOriginVertical != gVerticalChart) SettleDrawOrigin();
    const int stride = Stride();
    if (gVerticalChart) {
        // Rows move down: the rows opened at the top are the ones the
        // bottom rows held.
        const int rows = std::min<int>(n, BitmapRows());
        gDrawOrigin = (gDrawOrigin % BitmapRows() - rows + BitmapRows()) % BitmapRows();
        for (int y = 0; y < rows; ++y) FillBackground(&DrawPixelAt(0, y), static_cast<size_t>(stride));
        return;
    }
    // Columns move left: the columns opened at the right are the ones the
    // left columns held, in the rows of the plot.
    const int columns = std::min<int>(n, stride);
    gDrawOrigin = (gDrawOrigin % stride + columns) % stride;
    const int first = (stride - columns + gDrawOrigin) % stride;
    const int tail = std::min(columns, stride - first);
    for (int y = 0; y < PlotHeight(); ++y) {
        uint32_t* row = gTraceDrawBitmap + static_cast<size_t>(y) * stride;
        FillBackground(row + first, static_cast<size_t>(tail));
        FillBackground(row, static_cast<size_t>(columns - tail));
    }
}

uint32_t& TraceDrawPixel(int x, int y) {
    RendererLock lock;
    return DrawPixelAt(x, y);
}

void PlotColumnSegment(int from, int to, uint32_t colour) {
    if (gHooks != nullptr && gHooks->segment != nullptr) {
        gHooks->segment(from, to, colour);
        return;
    }
    RendererLock lock;
    if ((gTraceOverwriteMode ? gTraceShowBitmap : gTraceDrawBitmap) == nullptr) return;
    if (from > to) std::swap(from, to);
    to = std::min(to, static_cast<int>(gPlotRowLimit));
    from = std::max(from, 0);
    if (from > to) return;
    const uint32_t pixel = ColourToOpaqueArgb(colour);
    // The pixels of one segment lie along one row or one column: its place
    // in the bitmap (the draw bitmap's origin, the axis settled) is found
    // once, and the segment filled from there.
    const int stride = Stride();
    if (gVerticalChart) {
        const int row = std::min<int>(gTraceColumnPos, BitmapRows() - 1);
        const int last = std::min(to, stride - 1);
        if (from > last) return;
        uint32_t* line = &TargetPixel(0, row);
        std::fill(line + from, line + last + 1, pixel);
        return;
    }
    // Rows past the bitmap's last land on the last.
    const int bottom = BitmapRows() - 1;
    const int first = std::min(from, bottom);
    const int last = std::min(to, bottom);
    uint32_t* column = &TargetPixel(ColumnX(gTraceColumnPos), 0);
    for (int y = first; y <= last; ++y) column[static_cast<size_t>(y) * stride] = pixel;
}

void PlotTraceLine(int x0, int y0, int x1, int y1, uint32_t colour) {
    if (gHooks != nullptr && gHooks->line != nullptr) {
        gHooks->line(x0, y0, x1, y1, colour);
        return;
    }
    RendererLock lock;
    if (x1 < x0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const int w = ColumnsPerScreen();
    if (x0 == x1) {
        gTraceColumnPos = static_cast<uint16_t>(std::clamp(w - x0, 0, 65535));
        PlotColumnSegment(y0, y1, colour);
        return;
    }
    const float slope = static_cast<float>(y1 - y0) / static_cast<float>(x1 - x0);
    int previous = y0;
    for (int x = x0; x <= x1; ++x) {
        const int row = static_cast<uint16_t>(y0 + (x - x0) * slope);
        gTraceColumnPos = static_cast<uint16_t>(std::clamp(w - x, 0, 65535));
        PlotColumnSegment(previous, row, colour);
        previous = row;
    }
}

void PutTracePixel(int x, int y, uint32_t colour) {
    if (gHooks != nullptr && gHooks->pixel != nullptr) {
        gHooks->pixel(x, y, colour);
        return;
    }
    RendererLock lock;
    if (gTraceShowBitmap == nullptr || x < 0 || x >= Stride() || y < 0 || y >= BitmapRows()) return;
    gTraceShowBitmap[y * Stride() + x] = ColourToOpaqueArgb(colour);
}

void StepGridColumn() {
    RendererLock lock;
    ++gGridColumnCounter;
    if (gGridColumnCounter % 2 == 0) return;
    const float elapsed = gGridColumnCounter * gTimePerColumn;
    int kind = gGridColumnCounter == ColumnsPerScreen() - 1 ? 4 : 2;
    if (elapsed > gNextMajorGridTime) {
        gNextMajorGridTime += gMajorGridStep;
        gNextMinorGridTime += gMinorGridStep;
        kind = 4;
    } else if (elapsed > gNextMinorGridTime) {
        gNextMinorGridTime += gMinorGridStep;
        kind = 3;
    }
    DrawGridColumn(gTraceColumnPos, kind);
}

void DrawGridColumn(int position, int kind) {
    if (kind == 0) return;
    RendererLock lock;
    DrawGridPattern(position, PatternOfKind(kind));
}

void PresentTraceArea() {
    // Also called from the user-interface thread (the XY page's timer and
    // its clear button): the copy reads what the drawing writes.
    RendererLock lock;
    PresentTraceBitmap(0, 0, Stride(), BitmapRows());
}

// The composition reads the marks and settings the main loop writes under
// the data lock: an entry that is not inside the renderer already takes it
// first, as every entry takes them.
void ComposeHeldTrace() {
    if (tRendererLockDepth != 0) {
        ComposeHeldPicture();
        return;
    }
    OsMutexLock data(gDataMutex, kDataWaitMs);
    RendererLock lock{RendererLock::ContinuingUpdate{}};
    ComposeHeldPicture();
}

void FlushTracePresentation() {
    if (!TracePresentationHeld()) return;
    if (tRendererLockDepth != 0) {
        FlushHeldPicture();
        return;
    }
    OsMutexLock data(gDataMutex, kDataWaitMs);
    RendererLock lock{RendererLock::ContinuingUpdate{}};
    FlushHeldPicture();
}

void PresentTraceAreaInBands() {
    const int band = PlotHeight() / kPresentationBands;
    for (int b = 0; b < kPresentationBands; ++b) {
        const int top = b * band;
        const int bottom = b == kPresentationBands - 1 ? PlotHeight() : top + band;
        PresentTraceBitmap(0, top, Stride(), bottom);
    }
}

SharedWord<uint8_t> gAnalysisTraceSource = 0;

void SelectDisplaySource() {
    gAnalysisTraceSource = 0;
    if (gSetup.AnalysisMode == 0) return;
    // The analysis frame is the raw frame in this system: the items' values
    // reach the ring through the same frame.
    if (gMemoryViewOn == 1) {
        gAnalysisTraceSource = 1;
    } else if (gDisplaySpeedIndex <= 23) {
        gDisplaySpeedIndex = 23;
    }
}

uint32_t GetRawTraceColour(int channel) {
    if (gAnalysisTraceSource == 1) {
        // Items are numbered from 1.
        constexpr int kItems = static_cast<int>(sizeof(gSetup.AnalysisItemColour) / sizeof(uint32_t));
        if (channel < 1 || channel > kItems) return gSetup.GridColour;
        return gSetup.AnalysisItemColour[channel - 1];
    }
    if (channel < 0 || channel >= kChannelSlots) return gSetup.GridColour;
    return gSetup.color[channel];
}

uint32_t GetTraceColour(int channel) {
    const uint32_t colour = GetRawTraceColour(channel);
    return colour == gSetup.BackgroundColour ? gSetup.GridColour : colour;
}

uint32_t GetScrollTraceColour(int channel) { return GetTraceColour(channel); }
