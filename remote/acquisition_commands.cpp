/*
 * Carries out the remote commands for channel selection, memory, recording files, replay, plotting
 * and the keyboard lock. Arguments arrive in gRemoteIntParams and gRemoteStringParam; setters move
 * them into gSetup, and queries load the same shared buffers with the answer. A query may also
 * choose the reply nodes and the integer width, and some work in two steps: the command names a
 * reply node and a separate reply function fills in its values. Refusals made here go through
 * SetRemoteError and leave the setup as it was. Live values bypass these buffers and leave as
 * binary blocks.
 */
#include "remote/acquisition_commands.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "acquisition/run_programming.h"
#include "core/channel_set.h"
#include "core/value_format.h"
#include "acquisition/value_blocks.h"
#include "core/setup_record.h"
#include "core/text_cleaning.h"
#include "acquisition/memory_blocks.h"
#include "acquisition/run_control.h"
#include "acquisition/trace_ring.h"
#include "display/chart_recorder.h"
#include "display/display_controls.h"
#include "display/display_refresh.h"
#include "display/trace_view.h"
#include "core/reject_if_running.h"
#include "core/setting_actions.h"
#include "menus/function_channels.h"
#include "remote/command_table.h"
#include "remote/period_codes.h"
#include "remote/remote_interpreter.h"
#include "remote/remote_replies.h"

namespace {

constexpr int32_t kFullProgress = 100;
constexpr uint8_t kWidthProgress = 2;

constexpr uint8_t kWidthCount = 2;
constexpr uint8_t kWidthPercent = 4;
constexpr int32_t kRearmSetCount = 2;
constexpr int32_t kHighestBlockExponent = 7;
constexpr int32_t kHighestPreTrigger = 100;
constexpr size_t kPrefixLength = 12;
// The byte after the prefix's NUL holds its length.
constexpr size_t kPrefixLengthByte = 13;

constexpr int32_t kReplayFt = 0;
constexpr int32_t kReplayXy = 1;
constexpr int32_t kXySizes[] = {100, 200, 250};
constexpr uint8_t kWidthReplay = 5;
constexpr int32_t kKeywordAll = 0;
constexpr int32_t kKeywordLogic = kRemoteChannelKeywordCount - 1;
constexpr int kFirstFunctionChannel = 204;

}  // namespace

void SetFunctionChannelsCommand() {
    gSetup.RecordedChannels.FunctionFlag = static_cast<uint8_t>(gRemoteIntParams[0]);
    SelectFunctionChannels();
}

void QueryFunctionChannelsCommand() { gRemoteIntParams[0] = gSetup.RecordedChannels.FunctionFlag; }

// The chart pages rebuild their channel slots from the set when they next
// read it, so no slot table is rebuilt here.
void SetChannelInUseCommand() {
    // Keyword 0 means all channels and the last keyword the logic inputs; those between are a
    // channel number plus one, so keyword 5 is channel 4. QueryChannelsInUseCommand uses the same
    // shift to find the names.
    const int32_t keyword = gRemoteIntParams[0];
    const uint8_t on = static_cast<uint8_t>(gRemoteIntParams[1]);
    ChannelSet& set = gSetup.RecordedChannels;
    if (keyword == kKeywordAll) {
        // The all-channels keyword must not change the logic and function switches, so both are
        // read before the clear and written back after it.
        const uint8_t logic = gSetup.LogicEnabled;
        const uint8_t functions = set.FunctionFlag;
        ChannelSetClear(&set);
        set.FunctionFlag = functions;
        gSetup.LogicEnabled = logic;
        if (on == 0) return;
        ChannelSetSelectAllAnalog(&set);
        // The function flag is written back a second time so that it does not depend on what
        // selecting all analog channels does to the set.
        set.FunctionFlag = functions;
        if (functions != 0) {
            for (int c = kFirstFunctionChannel; c <= kLogicWordChannel; ++c) ChannelSetAdd(&set, c);
        }
        return;
    }
    if (keyword == kKeywordLogic) {
        // Logic has a switch of its own in the setup and no bit in the channel set.
        gSetup.LogicEnabled = on;
        return;
    }
    const uint8_t channel = static_cast<uint8_t>(keyword - 1);
    // The channel becomes the active one even when its state already matches and nothing is
    // toggled.
    gActiveChannel = channel;
    // ToggleChannelInUse flips the state, so without this test a repeated "on" would switch the
    // channel off again.
    if ((ChannelSetHasBit(set, channel) != 0 ? 1 : 0) == on) return;
    ToggleChannelInUse(channel, 0);
}

void QueryChannelsInUseCommand() {
    size_t length = 0;
    // Emptied first, so that with no channel and no logic in use the reply is an empty text and
    // not the previous one.
    gRemoteReplyText[0] = 0;
    for (int c = 0; c <= kLogicWordChannel; ++c) {
        if (ChannelSetHasBit(gSetup.RecordedChannels, c) == 0) continue;
        // Each name brings its own comma, which is why LOG can follow directly.
        length += static_cast<size_t>(snprintf(gRemoteReplyText + length, kRemoteReplyTextSize - length, "%s,",
                                               gChannelKeywords[c + 1]));
    }
    if (gSetup.LogicEnabled != 0) snprintf(gRemoteReplyText + length, kRemoteReplyTextSize - length, "LOG");
    gRemoteIntParams[0] = 0;
    gReplyNodes[0] = static_cast<uint8_t>(kRemoteNodeValidQuery);
    gReplyNodeCount = 1;
}

void SetMemorySpeedCommand() {
    uint32_t code = 0;
    // On a failed conversion both the stored speed and the clock choice stay as they were.
    if (!PeriodCodeFromArguments(gRemoteIntParams[0], gRemoteIntParams[1], &code)) return;
    gSetup.SamplingSpeedIndex = code;
    // Giving a period also selects the internal clock again.
    gSetup.ExternalClock = 0;
}

void QueryMemorySpeedCommand() {
    if (gSetup.ExternalClock != 0) {
        // An external clock has no period to report, so the reply uses a different node and leaves
        // the integer parameters alone.
        gReplyNodes[0] = static_cast<uint8_t>(kRemoteNodeMemSpeedExt);
    } else {
        gReplyNodes[0] = static_cast<uint8_t>(kRemoteNodeMemSpeed);
        PeriodFromCode(gSetup.SamplingSpeedIndex, &gRemoteIntParams[0], &gRemoteIntParams[1]);
    }
    gReplyNodeCount = 1;
}

// The stored sampling period is kept; only the clock choice changes.
void SetExternalMemoryClockCommand() { gSetup.ExternalClock = 1; }

// A count that is not a power of two is refused and the stored count stays,
// rather than falling back to one block.
void SetMemoryBlocksCommand() {
    const int32_t count = gRemoteIntParams[0];
    for (int32_t exponent = 0; exponent <= kHighestBlockExponent; ++exponent) {
        // The setup holds the exponent, not the count: 8 blocks are stored as 3. The highest count
        // is 128, so 256 is refused although it is a power of two.
        if (count == (1 << exponent)) {
            gSetup.MemoryBlocks = static_cast<uint8_t>(exponent);
            return;
        }
    }
    SetRemoteError(kRemoteErrorProhibitedArgument);
}

// Only names the reply node; QueryMemoryBlocksReply supplies the two numbers.
void QueryMemoryBlocksCommand() {
    gReplyNodes[0] = static_cast<uint8_t>(kRemoteNodeMemBlocReply);
    gReplyNodeCount = 1;
}

void QueryMemoryBlocksReply() {
    // A stored exponent above 7 is answered as one block, which also keeps the shift below in
    // range.
    const uint8_t exponent = gSetup.MemoryBlocks <= kHighestBlockExponent ? gSetup.MemoryBlocks : 0;
    gRemoteIntParams[0] = 1 << exponent;
    // The second value is 0 outside the replay view, and one more than gShownBlockCount inside it.
    gRemoteIntParams[1] = gReplayView == 1 ? gShownBlockCount + 1 : 0;
}

// The rearm kind is kept in ChartStopKind. The setup field called Rearm belongs to
// SetSaveMemoryCommand, so the two must not be mixed up.
void SetRearmCommand() { gSetup.ChartStopKind = static_cast<uint8_t>(gRemoteIntParams[0]); }

void QueryRearmCommand() {
    gReplyNodes[0] = static_cast<uint8_t>(kRemoteNodeRearm);
    gReplyNodeCount = 1;
    gRemoteIntParams[0] = gSetup.ChartStopKind;
    // Kind 2 goes with a setup slot number, so the reply gets a second node after the first.
    if (gSetup.ChartStopKind == kRearmSetCount) {
        gReplyNodes[1] = static_cast<uint8_t>(kRemoteNodeRearmSetup);
        gReplyNodeCount = 2;
    }
}

void SetRearmCountCommand() { gSetup.SetupSlot = static_cast<uint8_t>(gRemoteIntParams[0]); }

void QueryRearmCountCommand() {
    gRemoteIntParams[0] = gSetup.SetupSlot;
    gReplyIntWidth = kWidthCount;
}

void SetSaveCommand() {
    const int32_t target = gRemoteIntParams[0];
    // Target 0 clears both flags, 1 sets only the acquisition mode, 2 sets both.
    gSetup.AcquisitionModeOn = target == 0 ? 0 : 1;
    gSetup.SaveInDirectMode = target == 2 ? 1 : 0;
}

// The sum undoes SetSaveCommand because that writes only the pairs 0/0, 1/0 and 1/1, which give 0,
// 1 and 2. Any new pair would need another coding.
void QuerySaveCommand() { gRemoteIntParams[0] = gSetup.AcquisitionModeOn + gSetup.SaveInDirectMode; }

void SetSaveMemoryCommand() {
    gSetup.ChartStartMode = static_cast<uint8_t>(gRemoteIntParams[0]);
    gSetup.Rearm = static_cast<uint8_t>(gRemoteIntParams[1]);
}

void QuerySaveMemoryCommand() {
    gRemoteIntParams[0] = gSetup.ChartStartMode;
    gRemoteIntParams[1] = gSetup.Rearm;
}

void SetPostTriggerCommand() {
    // Kept as a signed byte: a negative percentage keeps its sign, and values from -128 to 127
    // come back unchanged from the query.
    gSetup.PreTriggerPercent = static_cast<int8_t>(gRemoteIntParams[0]);
    gSetup.DisableTrigger = static_cast<uint8_t>(gRemoteIntParams[1]);
}

void QueryPostTriggerCommand() {
    gRemoteIntParams[0] = gSetup.PreTriggerPercent;
    gRemoteIntParams[1] = gSetup.DisableTrigger;
    gReplyIntWidth = kWidthPercent;
}

void SetMemoryContinuationCommand() {
    gSetup.PlotRun = static_cast<uint8_t>(gRemoteIntParams[0]);
    gSetup.SaveFile = static_cast<uint8_t>(gRemoteIntParams[1]);
}

void QueryMemoryContinuationCommand() {
    gRemoteIntParams[0] = gSetup.PlotRun;
    gRemoteIntParams[1] = gSetup.SaveFile;
}

// Clearing all 12 bytes first removes the tail of a longer old prefix: "RUN" leaves three letters
// and nine zeros. Longer text is cut at 12 characters. Byte 12 is not written here, so it has to
// hold the NUL already. The characters are cleaned last, on the stored copy.
void StoreFilePrefix(const char* text) {
    char* prefix = gSetup.RecordFilePrefix;
    memset(prefix, 0, kPrefixLength);
    memcpy(prefix, text, strnlen(text, kPrefixLength));
    SanitiseFileNameField(prefix);
}

void SetFileNameCommand() {
    // This is the fixed capacity of 12, not the length of the text received.
    gSetup.RecordFilePrefix[kPrefixLengthByte] = static_cast<char>(kPrefixLength);
    gSetup.RecordingRateClass = static_cast<uint8_t>(gRemoteIntParams[0]);
    StoreFilePrefix(gRemoteStringParam);
}

// Changes the prefix alone; the length byte and the rate class stay as SetFileNameCommand left
// them.
void SetFilePrefixCommand() { StoreFilePrefix(gRemoteStringParam); }

// A refused kind or size stores nothing, so that the replay is never left
// half switched.
void SetReplayCommand() {
    const int32_t kind = gRemoteIntParams[0];
    const int32_t value = gRemoteIntParams[1];
    if (kind == kReplayXy) {
        int32_t size = -1;
        for (int32_t i = 0; i < static_cast<int32_t>(std::size(kXySizes)); ++i) {
            // The index in the size list is what gets stored: 200 becomes 1, while 150 finds no
            // entry and is refused below.
            if (kXySizes[i] == value) size = i;
        }
        if (size < 0) {
            SetRemoteError(kRemoteErrorProhibitedArgument);
            return;
        }
        gSetup.DisplayView = 1;
        gSetup.DisplayKind = 1;
        gSetup.PaperMode = static_cast<uint8_t>(size);
        return;
    }
    // For F(t) the value is looked up among the period values, and a negative index means it is
    // not one of them. The test below also catches every kind other than 0 and 1.
    const int32_t speed = PeriodValueIndex(value);
    if (kind != kReplayFt || speed < 0) {
        SetRemoteError(kRemoteErrorProhibitedArgument);
        return;
    }
    gSetup.DisplayView = 0;
    gSetup.DisplayKind = 0;
    gSetup.SamplesPerMm = static_cast<uint8_t>(speed);
}

void QueryReplayCommand() {
    if (gSetup.DisplayView == kReplayXy) {
        gRemoteIntParams[0] = kReplayXy;
        // A stored index outside the size list is answered as 0 instead of reading past the table.
        gRemoteIntParams[1] = gSetup.PaperMode < std::size(kXySizes) ? kXySizes[gSetup.PaperMode] : 0;
    } else {
        gRemoteIntParams[0] = kReplayFt;
        gRemoteIntParams[1] = PeriodValueAt(gSetup.SamplesPerMm);
    }
    gReplyIntWidth = kWidthReplay;
}

void QueryFileNameCommand() {
    gRemoteIntParams[0] = gSetup.RecordingRateClass;
    // Clears one byte more than the prefix can fill, so a full 12-character prefix still ends in a
    // NUL.
    memset(gRemoteStringParam, 0, kPrefixLength + 1);
    memcpy(gRemoteStringParam, gSetup.RecordFilePrefix, strnlen(gSetup.RecordFilePrefix, kPrefixLength));
}

void SetFileLengthCommand() {
    if (gRemoteIntParams[0] == 0) {
        // A length of 0 only switches the mode; the stored limit and unit survive.
        gSetup.FileSizeMode = 1;
        return;
    }
    gSetup.FileSizeMode = 0;
    gSetup.FileSizeLimit = static_cast<float>(gRemoteIntParams[0]);
    gSetup.FileSizeUnit = static_cast<uint8_t>(gRemoteIntParams[1]);
}

void QueryFileLengthCommand() {
    // Mirrors the setter: any mode other than 0 is answered as length 0, whatever limit is still
    // stored. The unit is reported in both cases.
    gRemoteIntParams[0] = gSetup.FileSizeMode != 0 ? 0 : static_cast<int32_t>(gSetup.FileSizeLimit);
    gRemoteIntParams[1] = gSetup.FileSizeUnit;
}

// A percentage above 100 is refused: it used to be dropped silently.
void SetFilePreTriggerCommand() {
    if (gRemoteIntParams[0] > kHighestPreTrigger) {
        SetRemoteError(kRemoteErrorProhibitedArgument);
        return;
    }
    gSetup.FilePreTriggerLength = static_cast<uint32_t>(gRemoteIntParams[0]);
}

void QueryFilePreTriggerCommand() { gRemoteIntParams[0] = static_cast<int32_t>(gSetup.FilePreTriggerLength); }

void SetFrameAnnotationCommand() {
    gSetup.AnnotateChannelNames = static_cast<uint8_t>(gRemoteIntParams[0]);
    gSetup.AnnotateChannelNumbers = static_cast<uint8_t>(gRemoteIntParams[1]);
    gSetup.AnnotationType = static_cast<uint8_t>(gRemoteIntParams[2]);
}

void QueryFrameAnnotationCommand() {
    gRemoteIntParams[0] = gSetup.AnnotateChannelNames;
    gRemoteIntParams[1] = gSetup.AnnotateChannelNumbers;
    gRemoteIntParams[2] = gSetup.AnnotationType;
}

void SetFrameBitmapCommand() { gSetup.PlotBmpFile = static_cast<uint8_t>(gRemoteIntParams[0]); }
void QueryFrameBitmapCommand() { gRemoteIntParams[0] = gSetup.PlotBmpFile; }

// The blocks are sent from a snapshot: the tick rewrites them every frame
// and never waits, so a copy taken in place could mix two frames.
void SendFramedLiveValues() {
    LiveValuesSnapshot values;
    SnapshotLiveValues(values);
    SendBinaryBlock(&values, sizeof values);
}

// Takes the same snapshot as SendFramedLiveValues but hands it to SendRawBlock instead of
// SendBinaryBlock.
void SendRawLiveValues() {
    LiveValuesSnapshot values;
    SnapshotLiveValues(values);
    SendRawBlock(&values, sizeof values);
}

void SendRemoteValueFrame() {
    RemoteValueFrame frame;
    SnapshotRemoteValueFrame(frame);
    SendRawBlock(&frame, sizeof frame);
}

// A plot starts only from the trace screen with the recorder idle: of the
// stored run shown in the replay view, or else of the live F(t) chart,
// running again, at one sample a millimetre.
void SetPlotRecordCommand() {
    if (gRemoteIntParams[0] == 0) {
        // Stopping is only a request, and the state does not become idle here. An idle recorder is
        // left alone, since there is no plot to stop.
        if (gChartState != kChartIdle) gChartState = kChartStopRequested;
        return;
    }
    // When a condition for starting is not met, the command returns without an error;
    // QueryPlotRecordCommand shows whether a plot is under way.
    if (gChartState != kChartIdle || gMenuScreen != kTraceScreen) return;
    const bool running = IsAcquisitionOrChartRunning() != 0;
    if (gReplayView == 1) {
        // A replay plot needs the stored run on view and nothing running, and it keeps the current
        // samples per millimetre.
        if (!running && gMemoryViewOn == 1) StartChartRecording();
        return;
    }
    if (gSetup.DisplayView != 0 || running) return;
    // The call toggles the hold, so it is made only when the display is held; otherwise it would
    // freeze the chart about to be plotted.
    if (gTraceHold != 0) ToggleDisplayHold();
    // Set before the start so that the recording begins with this scale.
    gSetup.SamplesPerMm = 1;
    StartChartRecording();
}

void QueryPlotRecordCommand() {
    gReplyNodes[0] = static_cast<uint8_t>(kRemoteNodePlotRecReply);
    gReplyNodeCount = 1;
}

void QueryPlotRecordReply() {
    // The state is read once so that both answers agree: 0 with 100 when idle, 1 with the current
    // progress during a plot.
    const bool plotting = gChartState != kChartIdle;
    gRemoteIntParams[0] = plotting ? 1 : 0;
    gRemoteIntParams[1] = plotting ? gChartProgress.load() : kFullProgress;
    gReplyIntWidth = kWidthProgress;
}

void SetKeyboardLockCommand() { SetRemoteLock(static_cast<uint8_t>(gRemoteIntParams[0])); }
