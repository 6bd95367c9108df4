/*
 * Turns view commands into changes of gSetup and of the screen, and answers their queries.
 * Arguments arrive in gRemoteIntParams and gRemoteStringParam, and most replies go back through
 * the same slots; the diagram lengths also fill the reply node list, and the read-out values leave
 * as one raw block. Setters store the setting first and refresh the screen afterwards, with page
 * changes posted to the user-interface thread. A refusal through SetRemoteError returns before
 * anything is changed.
 */
#include "remote/view_commands.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "acquisition/memory_blocks.h"
#include "acquisition/trace_ring.h"
#include "core/channel_set.h"
#include "core/recolour_hook.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "core/ui_command.h"
#include "core/unit_texts.h"
#include "display/display_controls.h"
#include "display/display_refresh.h"
#include "display/readout_rows.h"
#include "display/trace_renderer.h"
#include "display/trace_view.h"
#include "menus/colour_percentages.h"
#include "core/setting_actions.h"
#include "remote/channel_commands.h"
#include "remote/display_commands.h"
#include "remote/period_codes.h"
#include "remote/remote_interpreter.h"
#include "remote/remote_replies.h"

SharedWord<uint8_t> gRemoteFullScreen = 0;

namespace {

constexpr int32_t kScreenText = 2;
constexpr int32_t kPlotXy = 2;
constexpr uint8_t kKindFt = 0;
constexpr int kLogicTraces = 16;
constexpr uint32_t kInvalidValueBits = 0x7FFFFFFF;
constexpr char kPlaceholderLength[] = "A faire";

void ShowMeasurementPage() { PostUiCommand(kUiCommandMeasurementPage, nullptr); }

bool MemoryMode() { return gSetup.AcquisitionModeOn == 1; }

// All three conditions must hold: a replay, another display kind or another screen makes
// SetScreenRunCommand refuse with a context error.
bool LiveFtChartShown() {
    return gReplayView == 0 && gSetup.DisplayView == kKindFt && gMenuScreen == kTraceScreen;
}

void ReplyColour(uint32_t colour, int first) {
    gRemoteIntParams[first] = ColourFieldPercent(colour, kColourRed);
    gRemoteIntParams[first + 1] = ColourFieldPercent(colour, kColourGreen);
    gRemoteIntParams[first + 2] = ColourFieldPercent(colour, kColourBlue);
}

// The arguments red, green, blue from slot `first` on, into the colour; the
// brushes follow on the user-interface thread, where they live.
void TakeColour(uint32_t* colour, int first) {
    // ApplyColourPercentages takes blue first, so the order is turned round: arguments 10, 20, 30
    // from slot `first` on become {30, 20, 10}.
    const uint8_t percent[3] = {static_cast<uint8_t>(gRemoteIntParams[first + 2]),
                                static_cast<uint8_t>(gRemoteIntParams[first + 1]),
                                static_cast<uint8_t>(gRemoteIntParams[first])};
    ApplyColourPercentages(percent, colour);
    RecolourSharedBrushes();
}

// These bits form a NaN, so a receiver has to test the bit pattern or use a NaN test; comparing
// with == never matches. The memcpy moves the bits without a numeric conversion.
float InvalidValue() {
    float value = 0.0f;
    memcpy(&value, &kInvalidValueBits, sizeof value);
    return value;
}

}  // namespace

// The review of stored records is left as the status bar's keys leave it
// (ResetFilePlayback); its state belongs to the pages, so the reset runs on
// the user-interface thread, before the measurement page the command then
// asks for.
void LeaveFilePlayback() {
    // Cleared here at once, not in the posted reset, so the rest of the calling command already
    // sees the live view.
    gReplayView = 0;
    PostUiCommand(kUiCommandLeaveFilePlayback, nullptr);
}

void SetScreenCommand() {
    gSetup.DisplayView = static_cast<uint8_t>(gRemoteIntParams[0]);
    if (gRemoteIntParams[0] == kScreenText) gReplayView = 0;
    LeaveFilePlayback();
    ShowMeasurementPage();
}

void QueryScreenCommand() { gRemoteIntParams[0] = gSetup.DisplayView; }

void SetScreenFtCommand() {
    gSetup.ShowBoundary = static_cast<uint8_t>(gRemoteIntParams[0]);
    gRemoteFullScreen = static_cast<uint8_t>(gRemoteIntParams[1]);
    ShowMeasurementPage();
}

void QueryScreenFtCommand() {
    gRemoteIntParams[0] = gSetup.ShowBoundary;
    gRemoteIntParams[1] = gRemoteFullScreen;
}

void SetScreenXyCommand() {
    // Channels count from 1 on the link and from 0 inside: 3 becomes 2. An argument of 0 wraps to
    // 255, which is why the index passes through ClampChannelIndex before it is stored.
    uint8_t channel = static_cast<uint8_t>(gRemoteIntParams[0] - 1);
    ClampChannelIndex(&channel);
    gSetup.CursorChannel = channel;
    SelectXyDisplay();
}

// A period that does not convert changes nothing, the automatic flag
// included.
void SetScreenTimeBaseCommand() {
    // A positive first argument is a period, with the second completing it. Zero or less selects
    // the automatic time base and keeps the stored period code.
    if (gRemoteIntParams[0] > 0) {
        uint32_t code = gSetup.DisplayTimeBaseIndex;
        if (!PeriodCodeFromArguments(gRemoteIntParams[0], gRemoteIntParams[1], &code)) return;
        gSetup.TimeBaseFromChart = 0;
        gSetup.DisplayTimeBaseIndex = code;
    } else {
        gSetup.TimeBaseFromChart = 1;
    }
    gSetup.DisplayView = kKindFt;
    gDisplaySpeedIndex = static_cast<int32_t>(gSetup.DisplayTimeBaseIndex);
    ApplyDisplayTimeBaseSetting();
    // A live chart already on screen has taken the new time base through the call above; coming
    // from another screen or a replay, the display is started afresh.
    if (gMenuScreen != kTraceScreen || gReplayView != 0) RestartDisplay();
    ShowMeasurementPage();
}

void QueryScreenTimeBaseCommand() {
    PeriodFromCode(gSetup.DisplayTimeBaseIndex, &gRemoteIntParams[0], &gRemoteIntParams[1]);
}

void SetScreenRunCommand() {
    if (!LiveFtChartShown()) {
        SetRemoteError(kRemoteErrorContext);
        return;
    }
    const bool held = gTraceHold != 0;
    // The display call only toggles, so it is made just when the state has to change. Argument 1
    // while held gives true == true and releases; argument 1 while running gives true == false and
    // does nothing; argument 0 while running gives false == false and holds.
    if ((gRemoteIntParams[0] == 1) == held) ToggleDisplayHold();
}

void QueryScreenRunCommand() { gRemoteIntParams[0] = gTraceHold != 0 ? 0 : 1; }

// Memory runs plot nothing directly; the XY kind has no direct plot.
void SetDirectPlotCommand() {
    if (MemoryMode()) {
        SetRemoteError(kRemoteErrorProhibitedArgument);
        return;
    }
    // Returns without an error, so the sender sees an accepted command and the earlier kind stays
    // in force.
    if (gRemoteIntParams[0] == kPlotXy) return;
    gSetup.NumericMode = static_cast<uint8_t>(gRemoteIntParams[0]);
}

void QueryDirectPlotCommand() {
    if (MemoryMode()) {
        SetRemoteError(kRemoteErrorProhibitedArgument);
        return;
    }
    gRemoteIntParams[0] = gSetup.NumericMode;
}

// The legacy menus' on/off column is laid out by those menus when they
// are shown; the command changes the set they read.
void SetChannelOnOffCommand() {
    const int channel = SelectedChannelIn(kChannelSlots);
    if (channel < 0) return;
    const uint8_t on = static_cast<uint8_t>(gRemoteIntParams[0]);
    // ToggleChannelInUse is given no target state, so a request for the state the channel already
    // has must stop here or it would reverse it.
    if ((ChannelSetHasBit(gSetup.RecordedChannels, channel) != 0 ? 1 : 0) == on) return;
    ToggleChannelInUse(static_cast<uint8_t>(channel), 0);
}

void QueryChannelOnOffCommand() {
    const int channel = SelectedChannelIn(kChannelSlots);
    if (channel < 0) return;
    gRemoteIntParams[0] = ChannelSetHasBit(gSetup.RecordedChannels, channel) != 0 ? 1 : 0;
}

// Diagram lengths are not kept: the layout is only clamped again.
void SetGridLengthCommand() {
    // One more than the band count is still accepted: with BandCount 3, an argument of 4 passes
    // and 5 is refused.
    if (gRemoteIntParams[0] > gSetup.ChartLayout.BandCount + 1) {
        SetRemoteError(kRemoteErrorProhibitedArgument);
        return;
    }
    ClampTraceLayout(&gSetup.ChartLayout);
    RedrawTraceIfShown();
}

// One text a diagram, as many as a reply list holds.
void QueryGridLengthCommand() {
    snprintf(gRemoteReplyText, kRemoteReplyTextSize, "%s", kPlaceholderLength);
    gRemoteIntParams[0] = 0;
    int count = gSetup.ChartLayout.BandCount;
    // The reply has at least one node even with no bands, and the upper limit keeps the loop
    // inside gReplyNodes.
    if (count < 1) count = 1;
    if (count > kRemoteReplyNodeLimit) count = kRemoteReplyNodeLimit;
    for (int i = 0; i < count; ++i) gReplyNodes[i] = static_cast<uint8_t>(kRemoteNodeGridLengthQuery);
    gReplyNodeCount = static_cast<uint8_t>(count);
}

void SetColourCommand() {
    const int channel = SelectedChannelIn(kChannelSlots);
    if (channel < 0) return;
    TakeColour(&gSetup.color[ChannelEntry(channel, kChannelSlots)], 0);
}

void QueryColourCommand() {
    const int channel = SelectedChannelIn(kChannelSlots);
    if (channel < 0) return;
    ReplyColour(gSetup.color[channel], 0);
}

void SetLogicDefinitionCommand() {
    // Trace numbers start at 1 on the link; ChannelEntry is given the table size to fit the index
    // to the 16 traces.
    const int logic = ChannelEntry(gRemoteIntParams[0] - 1, kLogicTraces);
    char* name = gSetup.LogicName[logic];
    // The field is zero-filled first so that a shorter name leaves no tail of the old one. A name
    // of the full kLogicNameLength has no terminating zero, so readers must bound their reads, as
    // the query does with strnlen.
    memset(name, 0, kLogicNameLength);
    memcpy(name, gRemoteStringParam, strnlen(gRemoteStringParam, kLogicNameLength));
    TakeColour(&gSetup.LogicColour[logic], 1);
}

// Always the first logic trace.
void QueryLogicDefinitionCommand() {
    // Slot 0 carries the trace number, so the colour takes slots 1 to 3, the same layout the
    // setter reads.
    gRemoteIntParams[0] = 1;
    ReplyColour(gSetup.LogicColour[0], 1);
    memset(gRemoteStringParam, 0, sizeof gRemoteStringParam);
    memcpy(gRemoteStringParam, gSetup.LogicName[0], strnlen(gSetup.LogicName[0], kLogicNameLength));
}

void SetReadoutCountCommand() {
    gSetup.ReadoutCount = static_cast<uint8_t>(gRemoteIntParams[0]);
    // The count is kept whatever screen is up; only the trace screen needs redrawing now.
    if (gMenuScreen != kTraceScreen) return;
    if (gReplayView == 1) {
        ShowStoredAcquisition();
        return;
    }
    SetShownReadoutCount();
    DrawReadoutRows();
    ClearAndRedrawTrace();
}

// Works on a bounded copy cut at the channel's unit, so that letters or digits of the unit cannot
// reach the conversion. A text without a readable number gives 0, since strtof then returns 0.
float ReadoutTextValue(const char* text, int channel) {
    char kept[kReadoutValueTextSize + 1] = {};
    memcpy(kept, text, strnlen(text, kReadoutValueTextSize));
    char unit[32] = {};
    if (channel >= 0 && channel < kChannelSlots) AppendChannelUnit(unit, channel);
    // An empty unit must be skipped: strstr finds an empty string at position 0, and the cut would
    // erase the whole text.
    if (unit[0] != 0) {
        char* at = strstr(kept, unit);
        if (at != nullptr) *at = 0;
    }
    // The number is taken from the second character: "=12.5 V" with unit "V" is cut to "=12.5 "
    // and gives 12.5. This test comes before the one for bounds, so a text holding '=' is
    // converted.
    if (strchr(text, '=') != nullptr) return kept[0] == 0 ? 0.0f : strtof(kept + 1, nullptr);
    if (strchr(kept, '>') != nullptr || strchr(kept, '<') != nullptr || strstr(text, kReadoutNoValue) != nullptr) {
        return InvalidValue();
    }
    return strtof(kept, nullptr);
}

// The texts are read under the read-out lock, as the rows are formatted.
void SendReadoutValues() {
    float values[kReadoutRowCount] = {};
    {
        ReadoutLock hold;
        // Rows beyond ReadoutCount stay 0, and the block keeps its full length of kReadoutRowCount
        // floats whatever the count.
        for (int row = 0; row < kReadoutRowCount && row < gSetup.ReadoutCount; ++row) {
            values[row] = ReadoutTextValue(gReadoutValueTexts[row], gSetup.ReadoutRows[row].Channel);
        }
    }
    // Sent after the inner scope has released the lock, so a slow link does not hold up the
    // formatting of the rows.
    SendRawBlock(values, sizeof values);
}
