#include "display/trace_zoom.h"

#include <algorithm>
#include <cmath>

#include "acquisition/acq_descriptor.h"
#include "acquisition/acq_memory.h"
#include "acquisition/channel_programming.h"
#include "acquisition/run_control.h"
#include "acquisition/memory_blocks.h"
#include "acquisition/trace_ring.h"
#include "core/channel_scale.h"
#include "core/locked_setters.h"
#include "core/setup_record.h"
#include "core/value_format.h"
#include "display/display_pages.h"
#include "display/time_texts.h"
#include "display/trace_column.h"
#include "display/trace_cursors.h"
#include "core/ui_command.h"

uint8_t gScrollStep = 0;

namespace {

constexpr uint8_t kDisplayViewXy = 1;
constexpr int kLadderUnitEnd = 19;  // 1000 of a unit; the next step is 0.1 of the next unit
constexpr int kMinZoomSamples = 10;
constexpr uint32_t kUiCommandZoomed = 18;
constexpr uint32_t kUiCommandChannelZoom = 32;
constexpr uint8_t kUnitDays = 5;

// Microseconds of each unit index of FormatTimeSeconds.
const float kUnitMicroseconds[] = {1.0f, 1000.0f, 1e6f, 60e6f, 3600e6f, 86400e6f};

// Review units of n samples of the run; the whole record when the run
// gives no sample count to scale by.
double SamplesToReviewUnits(double samples) {
    if (gAcqSampleCount == 0 || !std::isfinite(samples)) return gRecordDuration;
    return samples * gReviewScale / static_cast<double>(gAcqSampleCount);
}

// The ladder index of the leading number, kept inside the table.
int LadderIndexOf(int32_t lead) {
    int i = 0;
    while (i < kSamplingPeriodCount - 1 && lead > gSamplingPeriods[i]) ++i;
    return i;
}

void RefreshAfterTimeZoom() { PostUiCommand(kUiCommandTracePageRefresh, nullptr); }

}  // namespace

void ZoomTimeWindow(int direction) {
    const float span = gSamplePeriodUs * 1.0001f * static_cast<float>(gTraceLength) / 1e6f;
    char text[32];
    FormatTimeSeconds(text, sizeof(text), span, 0);
    uint8_t unit = gTimeTextUnit;
    int i = LadderIndexOf(gTimeTextLead) + (direction == 0 ? -1 : 1);
    if (i > kLadderUnitEnd && unit != kUnitDays) {
        i = 0;
        ++unit;
    }
    // A span below a microsecond leads with 0: the shortest step stays.
    i = std::clamp(i, 0, kSamplingPeriodCount - 1);
    const double newSpan = static_cast<double>(gSamplingPeriods[i]) * kUnitMicroseconds[unit];
    const float period = gAcqDescriptor.SamplePeriodUs;
    // On the external clock the count is unbounded: the clamp below makes
    // the window the whole record.
    double m = period > 0.0f ? SamplesToReviewUnits(std::max(newSpan / period, double{kMinZoomSamples}))
                             : gRecordDuration;
    m = std::max(m, 1.0);
    if (static_cast<float>(m) != static_cast<float>(gReviewWindowLength)) {
        const double t = gReviewWindowStart + gReviewWindowLength * gCursorPositions[gActiveCursor & 1] / 1000.0;
        gReviewWindowStart = std::max(t - m / 2, 0.0);
        gReviewWindowLength = std::min(m, gRecordDuration);
        if (gReviewWindowStart + gReviewWindowLength > gRecordDuration)
            gReviewWindowStart = gRecordDuration - gReviewWindowLength;
        // A position that is no review unit (from a window that is none)
        // places no cursor.
        SetReviewWindow(t >= 1.0 && t <= 2147483647.0 ? static_cast<int32_t>(t) : -1);
    }
    RefreshAfterTimeZoom();
}

void ZoomTimeBaseIn() {
    ZoomTimeWindow(0);
    PostUiCommand(kUiCommandZoomed, nullptr);
}

void ZoomTimeBaseOut() {
    ZoomTimeWindow(1);
    PostUiCommand(kUiCommandZoomed, nullptr);
}

void ZoomBetweenTimeCursors() {
    const double p0 = gReviewWindowStart + gReviewWindowLength * gCursorPositions[0] / 1000.0;
    const double p1 = gReviewWindowStart + gReviewWindowLength * gCursorPositions[1] / 1000.0;
    const double lo = std::min(p0, p1);
    double span = std::max(p0, p1) - lo;
    if (gAcqSampleCount != 0 && span * static_cast<double>(gAcqSampleCount) / gReviewScale < kMinZoomSamples)
        span = SamplesToReviewUnits(kMinZoomSamples);
    if (std::fabs(span - gReviewWindowLength) >= 1e-20) {
        gReviewWindowStart = lo;
        gReviewWindowLength = span;
    }
    SetReviewWindow(-1);
    RefreshAfterTimeZoom();
}

void ScrollReviewWindow(int16_t steps) {
    // The window's time: the time axis divides it into the plot's columns.
    const float screen = gTimePerColumn * std::max<int>(gPlotWidth, 1);
    float perWindow = 1.0f;
    if (gScrollStep == 0) perWindow = screen / gSamplePeriodUs;
    if (gScrollStep == 1) perWindow = screen / static_cast<float>(gTimePerDivision);
    if (gScrollStep == 2) perWindow = screen / static_cast<float>(5.0 * gTimePerDivision);
    // A zero period, division or screen leaves no step count: a page a step.
    if (!(perWindow > 0.0f) || !std::isfinite(perWindow)) perWindow = 1.0f;
    const float delta = static_cast<float>(steps * gReviewWindowLength) / perWindow;
    if (gMemoryViewOn == 0) return;
    gCursorDragState = 1;
    gReviewWindowStart = std::max(gReviewWindowStart + delta, 0.0);
    if (gReviewWindowStart + gReviewWindowLength > gRecordDuration)
        gReviewWindowStart = gRecordDuration - gReviewWindowLength;
    SetReviewWindow(-1);
}

namespace {

// The channel's scale to the span between two cursor positions (thousandths
// from the top of the band unless taken as they are); false when they meet.
bool ZoomChannelBetween(uint16_t first, uint16_t second, bool fromTop) {
    const int c = gActiveChannel;
    if (first == second || c >= kDescriptorChannels) return false;
    const float q1 = fromTop ? 1000.0f - first : first;
    const float q2 = fromTop ? 1000.0f - second : second;
    const float bottom = gScaleBottom[c];
    const float top = gScaleTop[c];
    const float value1 = (top - bottom) * q1 / 1000.0f + bottom;
    const float value2 = (top - bottom) * q2 / 1000.0f + bottom;
    const float lo = std::min(value1, value2);
    const float hi = std::max(value1, value2);
    SetSharedWord(&gSetup.range[c], hi - lo);
    SetSharedWord(&gSetup.zeroPosition[c], lo + (hi - lo) * (gSetup.positionEcran[c] + 100) / 200.0f);
    // The trace is drawn again on the new scale.
    if (gSetup.DisplayView == kDisplayViewXy) ShowStoredAcquisition();
    return true;
}

}  // namespace

void ZoomChannelToCursors() {
    if (!ZoomChannelBetween(gCursorPositions[2], gCursorPositions[3], gCursorAxisSwap == 0)) return;
    PostUiCommand(kUiCommandChannelZoom, nullptr);
}

void ZoomXChannelToCursors() { ZoomChannelBetween(gCursorPositions[0], gCursorPositions[1], false); }
