// The F(t) page's trace area: the chart screens in force, the reticle and
// colours, the shared shapes put into the area, its size, the time axis,
// the threshold lines, the logic diagram, the chart bitmap and the page's
// trace step.
#include <algorithm>
#include <memory>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "acquisition/memory_blocks.h"
#include "acquisition/run_control.h"
#include "acquisition/sweep_capture.h"
#include "acquisition/template_test.h"
#include "acquisition/trace_ring.h"
#include "core/channel_set.h"
#include "core/locked_setters.h"
#include "core/setup_record.h"
#include "core/legacy_drawing.h"
#include "core/setup_validation.h"
#include "core/string_utils.h"
#include "core/text_conversion.h"
#include "display/channel_texts.h"
#include "display/chart_bands.h"
#include "display/display_controls.h"
#include "display/display_pages.h"
#include "display/time_texts.h"
#include "display/trace_bitmaps.h"
#include "display/trace_column.h"
#include "display/trace_cursors.h"
#include "display/trace_renderer.h"
#include "display/trace_view.h"
#include "platform/os/os_sync.h"
#include "core/instrument_locks.h"
#include "core/ui_command.h"
#include "ui/chart/ft/ft_window_words.h"
#include "ui/chart/ft/page_ft.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/shared_brushes.h"
#include "ui/shell/ui_action_queue.h"

namespace {

constexpr int kTimeLabels = 11;
constexpr int kLogicChannels = 16;
// Kept short because the trace step comes round again: a missed turn is made up by the next one.
constexpr uint32_t kStepDataWaitMs = 20;
// A size change is not repeated: it waits up to a main-loop tick or two.
constexpr uint32_t kSizeDataWaitMs = 500;
constexpr int kKindLogic = 8;

// The chart bitmap shown by ImageVoies; the display layer keeps the plain
// pointer to it.
XRPtr<IXRWriteableBitmap> gHeldTraceBitmap;

// Value at the top edge of the channel's screen. With zeroPosition 0 and range 10, a positionEcran
// of 0 gives 5, 100 gives 0 and -100 gives 10. The bottom edge lies one range lower.
float TopOf(int c) {
    return gSetup.zeroPosition[c] + gSetup.range[c] * (100.0f - gSetup.positionEcran[c]) / 200.0f;
}

// A channel must be both shown and recorded to be drawn, and with a stored acquisition on display
// it must be in that record too. This reads several setup words, so callers should hold the data
// lock.
ChannelSet DrawnChannels() {
    ChannelSet drawn = gSetup.MeterChannels;
    ChannelSetIntersect(&drawn, gSetup.RecordedChannels);
    if (gStoredAcquisitionShown == 1) ChannelSetIntersect(&drawn, gStoredRecordChannels);
    return drawn;
}

float ActualHeight(IXRFrameworkElement* element) {
    float value = 0.0f;
    if (element) element->GetActualHeight(&value);
    return value;
}

}  // namespace

uint8_t FtAcquisitionState() {
    // The last state read is returned when the lock is busy, so a caller sees an older state for a
    // moment instead of waiting. Before the first successful read that is 0.
    static uint8_t last = 0;
    OsMutexLock data(gDataMutex, kStepDataWaitMs);
    if (data.held()) last = gAcquisitionState;
    return last;
}

namespace {
// Set by the page's routines, which may run inside the data lock; posted
// by FlushSetupCommit once the lock is given back.
bool gSetupCommitPending = false;
}  // namespace

void QueueSetupCommit() {
    // The queue is not posted to here: its runner holds the queue's mutex
    // while an action waits for the data lock, which this thread may hold.
    gSetupCommitPending = true;
}

void FlushSetupCommit() {
    // The commit only waits for the locked setters in progress: with the
    // queue full it stays pending rather than holding this thread for the
    // queue's 5 s.
    if (!gSetupCommitPending) return;
    // The flag is cleared only after the post has succeeded. With a full queue or a refused post
    // it stays set, and the next flush tries again.
    if (gUiActionCount < kUiActionSlots && PostUiAction(CommitSetupRecord)) gSetupCommitPending = false;
}

bool LogicItemShown() {
    // An item counts only if it lies within the item count, is of the logic kind and is in the
    // shown set.
    for (int i = 0; i < gSetup.AnalysisItemCount && i < kAnalysisItemSlots; ++i)
        if ((gSetup.ItemDescriptors[i] & 0xF) == kKindLogic && ChannelSetHasBit(gSetup.ShownItems, i)) return true;
    return false;
}

// Tells whether a threshold lies on the channel's screen, both edges included: with a top of 5 and
// a range of 10, levels from -5 to 5 pass. Only the lowest bit of the threshold number is used, so
// it selects one of two.
bool IsValueInView(int channel, int threshold) {
    if (channel < 0 || channel >= kChannelSlots) return false;
    const float level = SetupThreshold(gSetup, channel, threshold & 1);
    const float top = TopOf(channel);
    return level <= top && level >= top - gSetup.range[channel];
}

void RequestChartRefresh() { PostUiCommand(kUiCommandChartRefresh, nullptr); }

// Channels are only taken out, never added: one that is recorded but was hidden stays hidden. The
// commit is queued as pending, so this may run with the data lock held.
void Page_Ft::RestrictShownToRecord() {
    // Every channel the record lacks leaves the shown set.
    for (int c = 0; c < kChannelSlots; ++c)
        if (!ChannelSetHasBit(gStoredRecordChannels, c)) RunLockedChannelOp(&gSetup.MeterChannels, c, 0);
    QueueSetupCommit();
}

void Page_Ft::UpdateScreenCount() {
    // The memory view uses a single screen and leaves the setup's own screen count alone, so the
    // former layout is still there afterwards.
    if (gFtMemoryView == 1) {
        screenCount = 1;
        return;
    }
    int shown;
    if (gSetup.AnalysisMode != 0) {
        shown = CountSelectedChannels(gSetup.ShownItems);
        // The logic item is drawn in the logic diagram and takes up no screen of its own.
        if (LogicItemShown()) --shown;
        shown = std::min(shown, kMaxChartScreens);
    } else {
        shown = CountSelectedChannels(gSetup.MeterChannels);
    }
    gFtShownChannelCount = static_cast<uint8_t>(shown);
    // The screen count is only lowered to fit, and never below 1. Four screens with two channels
    // shown become 2, and with none shown 1; two screens with five channels stay 2.
    if (shown < gSetup.ChartLayout.BandCount) SetLockedByteFromChar(&gSetup.ChartLayout.BandCount, shown);
    if (gSetup.ChartLayout.BandCount == 0) SetLockedByte(&gSetup.ChartLayout.BandCount, 1);
    screenCount = gSetup.ChartLayout.BandCount;
    QueueSetupCommit();
}

void Page_Ft::RefreshGridAndColours() {
    auto chart = Get<IXRGrid>(kFt_grdFt);
    SetChildFill(chart, 0, gBackgroundBrush.Get(), 0);
    SetChildFill(chart, 12, gBackgroundBrush.Get(), 0);
    auto play = Get<IXRGrid>(kFt_grdPlay);
    SetChildTextColour(play, 0, gForegroundBrush.Get(), 0);
    SetChildTextColour(play, 1, gForegroundBrush.Get(), 0);
    // The chart holds one ready-made reticle per screen count, the one for n screens at child n +
    // 1. Showing one hides the others, so changing the count creates no elements.
    for (int n = 1; n <= kMaxChartScreens; ++n) SetChildVisible(chart, n + 1, n == screenCount ? 1 : 0);
    SetBrushColor(gSetup.GridColour, gForegroundBrush.Get());
    // Checked because screenCount selects a child: outside 1 to kMaxChartScreens that child would
    // not be a reticle.
    if (screenCount >= 1 && screenCount <= kMaxChartScreens) {
        XRPtr<IXRGrid> reticle;
        GetChildGrid(chart, screenCount + 1, std::addressof(reticle));
        int lines = 0;
        GetChildCount(reticle, &lines);
        for (int i = 0; i < lines; ++i) {
            XRPtr<IXRBorder> line;
            if (SUCCEEDED(GetChildBorder(reticle, i, std::addressof(line))) && line) line->SetBorderBrush(gForegroundBrush.Get());
        }
    }
    RecountShownChannels();
}

// Brings the trace area's children in line with the channels to draw: per slot the trace, then its
// enabled thresholds that are in view. The list is built first and compared with what is there, so
// an unchanged set costs no layout.
void Page_Ft::RebuildTraceShapes() {
    auto area = Get<IXRGrid>(kFt_grdVoieFt);
    if (!area) return;
    // The setup is read under the data lock: the main loop may be writing it
    // (an adjustment restores the whole record). Busy for its whole wait,
    // the rebuild is left to the next code 33.
    OsMutexLock hold(gDataMutex, kStepDataWaitMs);
    if (!hold.held()) return;
    const ChannelSet drawn = DrawnChannels();
    // The shapes the area is to hold, in order, with their brushes.
    struct Shape {
        IXRPolyline* line;
        IXRSolidColorBrush* brush;
        float thickness;
        bool threshold;
    };
    // Room for the worst case, one trace and two thresholds in every slot.
    Shape shapes[kFtSlotCount * 3];
    int count = 0;
    // In the memory view the list stays empty, and the code below then clears the area of its
    // shapes.
    if (gFtMemoryView != 1) {
        gFtShownChannelCount = static_cast<uint8_t>(CountSelectedChannels(drawn));
        DisplayPage page;
        GetCurrentDisplayPage(&page);
        for (int s = 0; s < kFtSlotCount; ++s) {
            const int c = page.SlotChannel[s];
            if (c < 0 || c >= kChannelSlots || !ChannelSetHas(drawn, c)) continue;
            IXRSolidColorBrush* brush = gChannelBrushes[c].Get();
            if (IXRPolyline* trace = gTracePolylines[s].Get()) shapes[count++] = {trace, brush, float(gSetup.thickness[c]), false};
            for (int j = 0; j < 2; ++j) {
                if (SetupThresholdEnable(gSetup, c, j) == 0 || !IsValueInView(c, j)) continue;
                if (IXRPolyline* line = gAuxTracePolylines[2 * c + j].Get()) shapes[count++] = {line, brush, 1.0f, true};
            }
        }
    }
    // The scrolling trace asks for this after every update: shapes already
    // in place are left where they are (no new layout), the others are
    // detached from wherever they are and attached here. Nothing is created.
    IXRUIElementCollection& children = area->Children();
    // In place means the same shapes in the same order, not just the same number, since the order
    // decides which trace lies on top.
    bool inPlace = children.Count() == count;
    for (int i = 0; inPlace && i < count; ++i) inPlace = children.At(i) == shapes[i].line;
    if (!inPlace) {
        children.Clear();
        // Another page may hold the shared shapes: they are freed first.
        if (gTracePolylines[0]) {
            if (auto* holder = dynamic_cast<IXRPanel*>(gTracePolylines[0]->Parent())) holder->Children().Clear();
        }
        for (int i = 0; i < count; ++i) {
            // An element can have only one parent, so each shape leaves its current holder before
            // it is added here.
            if (auto* holder = dynamic_cast<IXRPanel*>(shapes[i].line->Parent())) holder->Children().Remove(shapes[i].line);
            AddChild(area, shapes[i].line);
            shapes[i].line->SetVerticalAlignment(XRVerticalAlignment_Top);
            if (shapes[i].threshold) shapes[i].line->SetHorizontalAlignment(XRHorizontalAlignment_Left);
        }
    }
    // Colours and thicknesses may change while the set of shapes does not, so this runs in both
    // cases. Properties are written only where they differ, which avoids needless redraws.
    for (int i = 0; i < count; ++i) {
        XRPtr<IXRBrush> stroke;
        shapes[i].line->GetStroke(&stroke);
        if (stroke.Get() != shapes[i].brush) shapes[i].line->SetStroke(shapes[i].brush);
        float thickness = 0.0f;
        shapes[i].line->GetStrokeThickness(&thickness);
        if (!shapes[i].threshold && thickness != shapes[i].thickness) shapes[i].line->SetStrokeThickness(shapes[i].thickness);
    }
}

void Page_Ft::UpdateTimeAxis() {
    Page_Ft* page = LiveFtPage();
    // Both values are used as divisors or scales below, so without a usable time base the axis is
    // left as it was.
    if (!page || gTimePerColumn <= 0.0f || gTimePerDivision <= 0.0) return;
    // Width of a division in pixels. With 1000 per division and 10 per column it is 100; a trace
    // 600 wide then shows 6 divisions.
    const double d = gTimePerDivision / gTimePerColumn;
    double phase = gTimeAxisPhase / gTimePerColumn;
    const double visible = gFtTraceWidth / d;
    // Starts one division early because the label loop adds a division before it writes each text.
    double t = -(gTimeAxisStart - gTimeAxisPhase) - gTimePerDivision;
    // Moves a negative phase up by one division, time and pixels together, so the first visible
    // line falls inside the area. With 100 pixels per division, -30 becomes 70.
    if (phase < 0.0) {
        t += gTimePerDivision;
        phase += d;
    }
    XRThickness gridMargin{};
    XRThickness axisMargin{0, 0, -100, 0};
    if (std::fabs(gTimeAxisPhase) > 1e-20) {
        // The grid starts at the line left of the edge, and the labels go back one division with
        // it. With 100 pixels per division, a phase of 300 at 10 per column and a start of 0, the
        // margin is 30 - 100 = -70 and the first label is -700.
        gridMargin.left = static_cast<float>(phase - d);
        axisMargin.left = gridMargin.left;
        t -= gTimePerDivision;
    }
    // Makes the axis ten divisions plus 100 pixels wide in a parent as wide as the trace. With a
    // width of 600, a left margin of -70 and divisions of 100 it gives -430, thus 600 + 70 + 430 =
    // 1100.
    axisMargin.right = static_cast<float>(-100.0 - (10.0 * d - (gFtTraceWidth - gridMargin.left)));
    auto axis = page->Get<IXRGrid>(kFt_grdEchelleXFt);
    if (axis) axis->SetMargin(&axisMargin);
    const int screens = gSetup.ChartLayout.BandCount;
    if (screens >= 1 && screens <= kMaxChartScreens) {
        XRPtr<IXRGrid> reticle;
        GetChildGrid(page->Get<IXRGrid>(kFt_grdFt), screens + 1, std::addressof(reticle));
        if (reticle) {
            reticle->SetMargin(&gridMargin);
            reticle->SetWidth(static_cast<float>(10.0 * d));
        }
    }
    for (int i = 0; i < kTimeLabels; ++i) {
        t += gTimePerDivision;
        char text[64] = "";
        // Labels past the last visible division are written as empty text, so none is left over
        // from an earlier time base.
        if (i <= visible) {
            if (gSetup.AnnotationClock == 1) {
                char date[32] = "";
                char time[32] = "";
                FormatTriggerDateTime(date, time, static_cast<float>(t / 1e6));
                FormatCut(text, 32, "%s\n%s", date, time);
            } else {
                FormatSamplePeriod(text, sizeof text, static_cast<float>(t));
            }
        }
        SetChildText(axis, i, text, nullptr);
    }
}

// Takes the measured size of the trace area into the shared sizes. It returns 0 and keeps the old
// ones while the area has no size, as before the first layout, and 1 otherwise. The caller must
// compare sizes itself, because 1 does not mean that something changed.
int Page_Ft::UpdateLayoutSizes() {
    auto area = Get<IXRGrid>(kFt_grdVoieFt);
    float width = 0.0f;
    float height = 0.0f;
    if (area) {
        area->GetActualWidth(&width);
        area->GetActualHeight(&height);
    }
    if (width == 0.0f || height == 0.0f) return 0;
    HideTracePolylines();
    gFtTraceHeight = height;
    gFtTraceWidth = width;
    const float chart = ActualHeight(Get<IXRGrid>(kFt_grdFt).Get());
    const float axis = ActualHeight(Get<IXRGrid>(kFt_grdEchelleXFt).Get());
    // A percentage of the chart without its time axis: a chart of 500, an axis of 40 and a setting
    // of 25 give 115.
    gFtLogicDiagramHeight = (chart - axis) * gSetup.LogicTraceHeight / 100.0f;
    if (gFtMemoryView != 1) {
        UpdateThresholdLines();
        if (gFtCursorsShown == 1) RefreshCursors();
    }
    return 1;
}

// Moves the enabled threshold lines of the page's channels to their height. Lines outside the
// screen are placed as well; RebuildTraceShapes() decides which are attached.
void Page_Ft::UpdateThresholdLines() {
    const ChannelSet drawn = DrawnChannels();
    gFtShownChannelCount = static_cast<uint8_t>(CountSelectedChannels(drawn));
    for (int s = 0; s < kFtSlotCount; ++s) {
        const int c = gFtPageChannelSlots[s];
        if (c < 0 || c >= kChannelSlots || !ChannelSetHas(drawn, c)) continue;
        float h = 0.0f;
        float centre = 0.0f;
        GetTraceZone(c, &h, &centre);
        for (int j = 0; j < 2; ++j) {
            if (SetupThresholdEnable(gSetup, c, j) == 0) continue;
            const float span = gSetup.range[c];
            // A span of 0 places no line.
            if (span == 0.0f) continue;
            // The zone is in trace-area pixels already, a logic strip above
            // the screens included: the line takes it as it is.
            const float y = centre - h / 2.0f + h * (TopOf(c) - SetupThreshold(gSetup, c, j)) / span;
            IXRPointCollection* points = gAuxTracePoints[2 * c + j].Get();
            IXRPolyline* line = gAuxTracePolylines[2 * c + j].Get();
            if (!points || !line) continue;
            points->Clear();
            const XRPoint left{0.0f, y};
            const XRPoint right{gFtTraceWidth, y};
            points->Add(&left);
            points->Add(&right);
            line->SetPoints(points);
        }
    }
}

int Page_Ft::StepTraceDisplay(int value) {
    // The state is read under the data lock the tick and the main loop
    // change it under, and the lock is given back before the trace is
    // drawn: the renderer takes it itself.
    bool sweepOnly = false;
    {
        OsMutexLock data(gDataMutex, kStepDataWaitMs);
        // A busy lock drops this step altogether, before anything is drawn. The value passed in is
        // returned unchanged on every path.
        if (!data.held()) return value;
        const bool storedRun = gAcquisitionState != 0 && gLiveTraceRun == 1 && gChartHasTrace == 1;
        TakeZoneSettings();
        sweepOnly = storedRun || (gSweepMode == 1 && gSetup.AcquisitionModeOn != 0);
    }
    // The scrolling trace is left alone while a run goes on with a trace already on the chart, or
    // while sweep mode is in use.
    if (!sweepOnly) UpdateScrollingTrace();
    // Both sweep steps do nothing while no sweep is shown or captured: the
    // data lock is taken for them only then.
    if (gSweepMode == 1 || gSweepCaptured == 1 || gSingleSweepCaptured == 1) {
        OsMutexLock data(gDataMutex, kStepDataWaitMs);
        if (!data.held()) return value;
        LoadCapturedSweep();
        PollSweepCapture();
    }
    return value;
}

void Page_Ft::PlaceLogicDiagram() {
    // In analysis mode the diagram follows the logic item; otherwise it follows the setup's own
    // switch.
    const bool shown = gSetup.AnalysisMode != 0 ? LogicItemShown() : gSetup.LogicEnabled == 1;
    const FtElement grids[6] = {kFt_grdVoieLogiqueH, kFt_grdNomLogiqueH, kFt_grdVoieLogiqueM,
                                kFt_grdNomLogiqueM,  kFt_grdVoieLogiqueL, kFt_grdNomLogiqueL};
    // Works on a pair of grids, the traces and their names, so the two always appear and take
    // their height together. Its first argument is therefore 0, 2 or 4.
    auto show = [&](int first, int flag) {
        for (int i = first; i < first + 2; ++i) {
            auto grid = Get<IXRGrid>(grids[i]);
            SetElementVisible(grid.Get(), flag);
            if (flag == 1 && grid) grid->SetHeight(gFtLogicDiagramHeight);
        }
    };
    if (!shown || gFtMemoryView != 0) {
        for (int i = 0; i < 6; i += 2) show(i, 0);
        return;
    }
    // Of the three pairs, H is used above the screens, L below them and M inside them. The unused
    // pairs are hidden each time, since the setting may have moved the diagram.
    if (gLogicOutsideScreens == 1) {
        const bool bottom = gSetup.LogicPosition == 1;
        show(0, bottom ? 0 : 1);
        show(4, bottom ? 1 : 0);
        show(2, 0);
    } else {
        show(0, 0);
        show(4, 0);
        show(2, 1);
        const XRVerticalAlignment align =
            gSetup.LogicPosition == 1 ? XRVerticalAlignment_Bottom : XRVerticalAlignment_Top;
        for (FtElement e : {kFt_grdVoieLogiqueM, kFt_grdNomLogiqueM})
            if (auto grid = Get<IXRGrid>(e)) grid->SetVerticalAlignment(align);
    }
    // Filled last, once the pair in use is visible and has its height. Hidden diagrams return
    // earlier and are not filled.
    BuildLogicDiagram();
}

void Page_Ft::BuildLogicDiagram() {
    const FtElement traces[3] = {kFt_grdVoieLogiqueH, kFt_grdVoieLogiqueM, kFt_grdVoieLogiqueL};
    const FtElement names[3] = {kFt_grdNomLogiqueH, kFt_grdNomLogiqueM, kFt_grdNomLogiqueL};
    // All three places are emptied, not just the one in use: the row definitions and lines are
    // shared, and must be released by the place that held them before.
    for (int p = 0; p < 3; ++p) {
        auto trace = Get<IXRGrid>(traces[p]);
        ClearChildren(trace);
        for (auto grid : {trace, Get<IXRGrid>(names[p])}) {
            if (!grid) continue;
            XRPtr<IXRRowDefinitionCollection> rows;
            if (SUCCEEDED(grid->GetRowDefinitions(&rows)) && rows) rows->Clear();
        }
    }
    // Index into the two tables above: 0 is H, 1 is M and 2 is L. The choice must agree with the
    // pair PlaceLogicDiagram() makes visible.
    const int place = gLogicOutsideScreens != 1 ? 1 : gSetup.LogicPosition == 1 ? 2 : 0;
    auto trace = Get<IXRGrid>(traces[place]);
    auto name = Get<IXRGrid>(names[place]);
    XRPtr<IXRRowDefinitionCollection> traceRows;
    XRPtr<IXRRowDefinitionCollection> nameRows;
    if (trace) trace->GetRowDefinitions(&traceRows);
    if (name) name->GetRowDefinitions(&nameRows);
    for (int i = 0; i < kLogicChannels; ++i) {
        // Channels beyond the configured count get no row and no line, and their name is hidden in
        // case a larger count showed it earlier.
        if (i >= gSetup.LogicChannelCount) {
            SetChildVisible(name, i, 0);
            continue;
        }
        // Row definitions come from a shared store, two per channel: the even one for the trace
        // grid, the odd one for the name grid. Channel 3 uses 6 and 7.
        if (traceRows && gLogicRowDefinitions[2 * i]) traceRows->Add(gLogicRowDefinitions[2 * i].Get());
        SetChildTextColour(name, i, gLogicBrushes[i].Get(), 0);
        if (gSetup.ShowBoundary == 1) {
            char text[kLogicNameLength + 1] = "";
            if (gSetup.BoundaryMultiple == 1) {
                GetLogicChannelName(text, static_cast<uint8_t>(i));
            } else {
                // Without BoundaryMultiple the label is the channel's number counted from 1.
                std::snprintf(text, sizeof text, "%d", i + 1);
            }
            SetChildText(name, i, text, nullptr);
            SetChildVisible(name, i, 1);
        } else {
            SetChildVisible(name, i, 0);
        }
        SetChildGridRow(name, i, i);
        if (nameRows && gLogicRowDefinitions[2 * i + 1]) nameRows->Add(gLogicRowDefinitions[2 * i + 1].Get());
        if (IXRPolyline* line = gLogicPolylines[i].Get()) {
            // The line may still sit in a holder other than the grids cleared above, and it must
            // leave that one before it gets a new parent.
            if (auto* holder = dynamic_cast<IXRPanel*>(line->Parent())) holder->Children().Remove(line);
            AddChild(trace, line);
            line->SetAttachedProperty("Grid.Row", i);
            line->SetVerticalAlignment(XRVerticalAlignment_Top);
            line->SetStroke(gLogicBrushes[i].Get());
        }
    }
}

// Creates the bitmap the chart image shows, fills it with the current picture and makes it the one
// the presenter writes to. False means no bitmap was published and the earlier one is still in
// use.
bool AttachChartBitmap(IXRImage* image) {
    XRPtr<IXRWriteableBitmap> bitmap = XRMake<IXRWriteableBitmap>();
    if (!bitmap) return false;
    // The show bitmap copied below is the picture last composed.
    ComposeHeldTrace();
    OsEnterCriticalSection(gDisplayBufferLock);
    // The picture the renderer last presented, until it presents again.
    const size_t shown = gTraceShowBitmap ? static_cast<size_t>(std::max(gTraceBitmapBytes, 0)) / sizeof(uint32_t) : 0;
    bitmap->Init(gTraceBitmapStride, gTraceBitmapHeight, gTraceShowBitmap, shown);
    bitmap->Lock();
    uint32_t* pixels = nullptr;
    bitmap->GetPixels(&pixels);
    // A bitmap without pixels is never published: the presenter would
    // copy into nothing.
    if (!pixels) {
        bitmap->Unlock();
        OsLeaveCriticalSection(gDisplayBufferLock);
        return false;
    }
    DropHeldTracePresentation();
    // The pixel pointer, the plain bitmap pointer and its owner change within one hold of the
    // display lock, so no holder of that lock sees the pixels of one bitmap paired with another.
    gXamlTracePixels = pixels;
    bitmap->Invalidate();
    bitmap->Unlock();
    gXamlTraceBitmap = bitmap.Get();
    // Keeps the old bitmap alive until the function returns, so its release does not happen inside
    // the critical section.
    XRPtr<IXRWriteableBitmap> previous = gHeldTraceBitmap;
    gHeldTraceBitmap = bitmap;
    OsLeaveCriticalSection(gDisplayBufferLock);
    if (image) {
        image->SetWidth(static_cast<float>(gTraceBitmapStride));
        image->SetHeight(static_cast<float>(gTraceBitmapHeight));
        image->SetSource(bitmap.Get());
    }
    return true;
}

void Page_Ft::AttachTraceBitmap() { AttachChartBitmap(Get<IXRImage>(kFt_ImageVoies).Get()); }

void Page_Ft::ClearTraceBitmap() {
    const uint32_t background = ColourToOpaqueArgb(gSetup.BackgroundColour);
    OsEnterCriticalSection(gDisplayBufferLock);
    // Nothing is cleared before a bitmap has been attached. Pointers and pixels are used under the
    // lock AttachChartBitmap() changes them under.
    if (gXamlTraceBitmap && gXamlTracePixels) {
        gXamlTraceBitmap->Lock();
        std::fill(gXamlTracePixels, gXamlTracePixels + gTraceBitmapStride * gTraceBitmapHeight, background);
        DropHeldTracePresentation();
        gXamlTraceBitmap->Invalidate();
        gXamlTraceBitmap->Unlock();
    }
    OsLeaveCriticalSection(gDisplayBufferLock);
}

// Top of the logic diagram in trace-area pixels. At the bottom it starts below the area when
// outside the screens, and otherwise ends at the area's lower edge: a height of 600 and a diagram
// of 150 give 450. Any other position leaves the value as it is.
void Page_Ft::UpdateLogicDiagramTop() {
    if (gSetup.LogicPosition == 0) {
        gFtLogicDiagramTop = 0.0f;
    } else if (gSetup.LogicPosition == 1) {
        gFtLogicDiagramTop = gLogicOutsideScreens == 1 ? gFtTraceHeight.load()
                                                       : gFtTraceHeight - gFtLogicDiagramHeight;
    }
}

// Inside the screens the diagram takes no strip, hence 0. For a diagram outside and at the bottom
// the value is left alone here; OnLogicBottomSizeChanged() sets it.
void Page_Ft::UpdateLogicStripHeight() {
    if (gLogicOutsideScreens == 1 && gSetup.LogicPosition == 0)
        gFtLogicStripHeight = ActualHeight(Get<IXRGrid>(kFt_grdVoieLogiqueH).Get());
    if (gLogicOutsideScreens == 0) gFtLogicStripHeight = 0.0f;
}

HRESULT Page_Ft::OnTraceAreaSizeChanged(IXRDependencyObject* sender, XRSizeChangedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    // The layout reads the setup the main loop writes under the data lock,
    // and the renderer and the tick read the view's layout under it.
    OsMutexLock data(gDataMutex, kSizeDataWaitMs);
    if (!data.held()) return S_OK;
    // The old size is kept because UpdateLayoutSizes() overwrites it. Only a real change places
    // the logic diagram again, whose height derives from the new size.
    const float width = gFtTraceWidth;
    const float height = gFtTraceHeight;
    if (UpdateLayoutSizes() == 1 && (width != gFtTraceWidth || height != gFtTraceHeight)) {
        PlaceLogicDiagram();
        if (gFtMemoryView == 1) DrawTemplateSample();
    }
    UpdateLogicDiagramTop();
    TakeZoneSettings();
    UpdateTraceViewLayout();
    if (gFtSecondModeFlag != 0) RefreshDisplay();
    // Repeated although UpdateLayoutSizes() may have done it: that pass ran before the zone
    // settings were taken for the new size.
    UpdateThresholdLines();
    RebuildTraceShapes();
    if (gStoredAcquisitionShown == 1) {
        // Reset before the stored acquisition is shown, so that it is loaded anew for the new
        // width.
        gReviewLoadState = 0;
        ShowStoredAcquisition();
        RefreshTimeBase();
    } else if (gSetup.AcquisitionModeOn == 1 && gSetup.TemplateMode == 1 && gFtAlternateMode == 1) {
        gTemplateChannel = gCursorChannel;
        UpdateGoNoGoTemplateIfLoaded();
        RefreshTimeBase();
    }
    // The trigger marker is placed in pixels from the trace size and the channel's zone, so it
    // comes after both are up to date.
    RefreshTriggerControls();
    return S_OK;
}

HRESULT Page_Ft::OnLogicTopSizeChanged(IXRDependencyObject* sender, XRSizeChangedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    OsMutexLock data(gDataMutex, kSizeDataWaitMs);
    if (!data.held()) return S_OK;
    // The strip's height is measured only while the diagram really is above the screens; otherwise
    // a size event from this grid has no say in it.
    if (gLogicOutsideScreens == 1 && gSetup.LogicPosition == 0)
        gFtLogicStripHeight = ActualHeight(Get<IXRGrid>(kFt_grdVoieLogiqueH).Get());
    return S_OK;
}

HRESULT Page_Ft::OnLogicBottomSizeChanged(IXRDependencyObject* sender, XRSizeChangedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    OsMutexLock data(gDataMutex, kSizeDataWaitMs);
    if (!data.held()) return S_OK;
    if (gLogicOutsideScreens == 1 && gSetup.LogicPosition == 1)
        gFtLogicStripHeight = ActualHeight(Get<IXRGrid>(kFt_grdVoieLogiqueL).Get());
    return S_OK;
}
