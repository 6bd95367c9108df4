/*
 * Remote chart commands move values between the shared parameter arrays and the setup record. A
 * setter stores its arguments from those arrays in gSetup, and a query fills the same arrays for
 * the reply. The diagram, logic and channel setters also redraw the trace if it is on screen. The
 * channel query reads no argument: it answers for gActiveChannel, which the channel setter
 * updates.
 */
#include "remote/display_commands.h"

#include <cstring>

#include "acquisition/memory_blocks.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "core/value_format.h"
#include "display/display_refresh.h"
#include "display/trace_renderer.h"
#include "display/trace_view.h"
#include "core/setting_actions.h"
#include "remote/period_codes.h"
#include "remote/remote_interpreter.h"
#include "remote/remote_replies.h"

namespace {

constexpr uint8_t kWidthTwo = 2;
constexpr int32_t kAnalogDiagramLimit = 204;
constexpr int32_t kAllChannelDiagramLimit = 244;
constexpr int32_t kSeparateLogicOn = 1;
constexpr int32_t kFirstGraticuleLayout = 2;
constexpr int kReadoutRows = 5;

// Channel keyword k names channel k - 1, "ALL" (0) the byte 255.
uint8_t ChannelOfKeyword(int32_t index) { return static_cast<uint8_t>(index - 1); }

// The GRID layout keyword of the stored graticule and fineness; a divided
// graticule has none and prints nothing.
int32_t GridLayoutOfGraticule() {
    // Inverse of the arithmetic in SetGridCommand: pattern 1 with option 1 reads back as 4,
    // pattern 2 with option 0 as 5. Pattern 0 ignores the option.
    switch (gSetup.GridPattern) {
    case 0: return kFirstGraticuleLayout;
    case 1: return 3 + (gSetup.GridOption != 0 ? 1 : 0);
    case 2: return 5 + (gSetup.GridOption != 0 ? 1 : 0);
    default: return -1;
    }
}

constexpr float kDefaultExternalSpeed = 16.0f;

}  // namespace

float gExternalSpeed = kDefaultExternalSpeed;

// The replay view's trace is held, not scrolled in by new samples: the
// stored rows the bitmaps lost are drawn again.
void RedrawTraceIfShown() {
    if (gMenuScreen != kTraceScreen) return;
    ClearAndRedrawTrace();
    if (gReplayView == 1) RedrawTraceView();
}

void SetGridCommand() {
    // The limit depends on FunctionFlag, and a count at or above it is stored as one band. With
    // the flag 0, 203 stays 203 but 204 becomes 1.
    const int32_t limit = gSetup.RecordedChannels.FunctionFlag != 0 ? kAllChannelDiagramLimit : kAnalogDiagramLimit;
    const int32_t diagrams = gRemoteIntParams[0];
    gSetup.ChartLayout.BandCount = static_cast<uint8_t>(diagrams >= limit ? 1 : diagrams);
    const int32_t layout = gRemoteIntParams[1];
    if (layout >= kFirstGraticuleLayout) {
        // Layout 3 unpacks to pattern 1, option 0; layout 4 to 1 and 1; layout 5 to 2 and 0.
        // Layout 2 gives pattern 0 with option 1, which GridLayoutOfGraticule disregards.
        gSetup.GridPattern = static_cast<uint8_t>((layout - 1) / 2);
        gSetup.GridOption = static_cast<uint8_t>((layout + 1) % 2);
    } else if (gSetup.LogicEnabled != 0) {
        // Layouts below 2 leave the graticule alone and change the logic flag only while it is
        // non-zero, so they cannot switch logic on.
        gSetup.LogicEnabled = static_cast<uint8_t>(layout == kSeparateLogicOn ? 1 : 0);
    }
    RedrawTraceIfShown();
}

void QueryGridCommand() {
    gRemoteIntParams[0] = gSetup.ChartLayout.BandCount;
    gRemoteIntParams[1] = GridLayoutOfGraticule();
    gReplyIntWidth = kWidthTwo;
}

void SetGridLogicCommand() {
    gSetup.LogicChannelCount = static_cast<uint8_t>(gRemoteIntParams[0]);
    gSetup.LogicTraceHeight = static_cast<uint16_t>(gRemoteIntParams[1]);
    gSetup.LogicPosition = static_cast<uint8_t>(gRemoteIntParams[2]);
    if (gSetup.LogicEnabled != 0) RedrawTraceIfShown();
}

void QueryGridLogicCommand() {
    gRemoteIntParams[0] = gSetup.LogicChannelCount;
    gRemoteIntParams[1] = gSetup.LogicTraceHeight;
    gRemoteIntParams[2] = gSetup.LogicPosition;
    gReplyIntWidth = kWidthTwo;
}

// "ALL" is clamped as the other channel commands clamp it; the logic word
// has no diagram nor thickness, and is refused.
void SetGridChannelCommand() {
    uint8_t channel = ChannelOfKeyword(gRemoteIntParams[0]);
    ClampChannelIndex(&channel);
    // Checked before anything is stored, because channel indexes both Band and thickness; a
    // refused command leaves gActiveChannel and the setup unchanged.
    if (channel >= kChannelSlots) {
        SetRemoteError(kRemoteErrorProhibitedArgument);
        return;
    }
    gActiveChannel = channel;
    const int32_t diagrams = gSetup.ChartLayout.BandCount;
    // The diagram number is capped at the current band count: with 4 bands, a request for 6 stores
    // 4.
    gSetup.ChartLayout.Band[channel] = static_cast<uint8_t>(gRemoteIntParams[1] < diagrams ? gRemoteIntParams[1] : diagrams);
    gSetup.thickness[channel] = static_cast<uint8_t>(gRemoteIntParams[2]);
    RedrawTraceIfShown();
}

void QueryGridChannelCommand() {
    // An active channel beyond the slots falls back to channel 0, reported as keyword 1, instead
    // of indexing past the arrays.
    const uint8_t channel = gActiveChannel < kChannelSlots ? gActiveChannel : 0;
    gRemoteIntParams[0] = channel + 1;
    gRemoteIntParams[1] = gSetup.ChartLayout.Band[channel];
    gRemoteIntParams[2] = gSetup.thickness[channel];
    gReplyIntWidth = kWidthTwo;
}

void SetGridXySizeCommand() { gSetup.PaperMode = static_cast<uint8_t>(gRemoteIntParams[0]); }
void QueryGridXySizeCommand() { gRemoteIntParams[0] = gSetup.PaperMode; }

void SetGraticuleCommand() {
    gSetup.GridPattern = static_cast<uint8_t>(gRemoteIntParams[0]);
    gSetup.GridOption = static_cast<uint8_t>(gRemoteIntParams[1]);
}

void QueryGraticuleCommand() {
    gRemoteIntParams[0] = gSetup.GridPattern;
    gRemoteIntParams[1] = gSetup.GridOption;
}

void SetChartTitleCommand() {
    // Clearing first removes the tail of a longer old title. A title that fills the field has no
    // terminator, so readers must bound its length by the field size.
    memset(gSetup.Title, 0, sizeof gSetup.Title);
    memcpy(gSetup.Title, gRemoteStringParam, strnlen(gRemoteStringParam, sizeof gSetup.Title));
    gSetup.TitleEnd = 0;
}

void QueryChartTitleCommand() {
    // Trailing spaces are trimmed, so an all-space title is answered as empty. gRemoteStringParam
    // must have room for a full title plus the terminator.
    size_t length = strnlen(gSetup.Title, sizeof gSetup.Title);
    while (length > 0 && gSetup.Title[length - 1] == ' ') --length;
    memcpy(gRemoteStringParam, gSetup.Title, length);
    gRemoteStringParam[length] = 0;
}

void SetChartDateCommand() { gSetup.AnnotationClock = static_cast<uint8_t>(gRemoteIntParams[0]); }
void QueryChartDateCommand() { gRemoteIntParams[0] = gSetup.AnnotationClock; }
void SetChartBoundaryCommand() { gSetup.AnnotateBoundary = static_cast<uint8_t>(gRemoteIntParams[0]); }
void QueryChartBoundaryCommand() { gRemoteIntParams[0] = gSetup.AnnotateBoundary; }

// Row 0 names no row. "ALL" is clamped as the other channel commands do.
void SetReadoutDefinitionCommand() {
    const int32_t row = gRemoteIntParams[0];
    // Rows 1 to 5 map to entries 0 to 4; other rows are dropped without setting a remote error.
    if (row < 1 || row > kReadoutRows) return;
    uint8_t channel = ChannelOfKeyword(gRemoteIntParams[1]);
    ClampChannelIndex(&channel);
    gSetup.ReadoutRows[row - 1].Channel = channel;
    gSetup.ReadoutRows[row - 1].MeasurementKind = static_cast<uint8_t>(gRemoteIntParams[2]);
}

void SetTextSpeedCommand() {
    uint32_t code = 0;
    // When the conversion fails, neither field is written, so a selected external speed stays in
    // force.
    if (!PeriodCodeFromArguments(gRemoteIntParams[0], gRemoteIntParams[1], &code)) return;
    gSetup.ChartSpeedOption = 0;
    gSetup.SpeedIndex = code;
}

void QueryTextSpeedCommand() {
    // The reply node tells which form is answered: only the internal speed decodes SpeedIndex into
    // a period.
    if (gSetup.ChartSpeedOption == 1) {
        gReplyNodes[0] = static_cast<uint8_t>(kRemoteNodeTextSpeedExt);
    } else {
        gReplyNodes[0] = static_cast<uint8_t>(kRemoteNodeTextSpeed);
        PeriodFromCode(gSetup.SpeedIndex, &gRemoteIntParams[0], &gRemoteIntParams[1]);
    }
    gReplyNodeCount = 1;
}

void SetExternalTextSpeedCommand() {
    gSetup.ChartSpeedOption = 1;
    gSetup.PulsesPerMm = static_cast<uint16_t>(kDefaultExternalSpeed * 10.0f);
    gExternalSpeed = kDefaultExternalSpeed;
}

void SetExternalSpeedValueCommand() {
    gSetup.ChartSpeedOption = 1;
    gExternalSpeed = gRemoteRealParams[0];
    // Kept in tenths and truncated: 12.34 is stored as 123, while gExternalSpeed keeps the
    // unscaled value.
    gSetup.PulsesPerMm = static_cast<uint16_t>(gRemoteRealParams[0] * 10.0f);
}
