#include "remote/annotation_commands.h"

#include <cstdio>
#include <cstring>

#include "core/setup_record.h"
#include "remote/remote_interpreter.h"
#include "acquisition/chart_grid.h"
#include "display/chart_recorder.h"
#include "remote/command_table.h"
#include "remote/remote_replies.h"
#include "remote/run_keys.h"

namespace {

// EPAI sets the inputs, not the function channels.
constexpr int kThicknessChannels = 205;
constexpr int32_t kThickestLegacyWidth = 2;

constexpr uint8_t kAnnotationLines = 1;
constexpr int32_t kRestartChartCounting = 4;
constexpr int32_t kKeyOn = 1;
// The record keys take 0 to start and 1 to stop only.
constexpr uint8_t kKeyStart = 0;
constexpr uint8_t kKeyStopOnly = 1;

constexpr uint8_t kWidthProgress = 2;

uint8_t RecordKeyMode() { return gRemoteIntParams[0] == kKeyOn ? kKeyStart : kKeyStopOnly; }

// The interpreter's string is cut in place, as the text is kept.
void TakeAnnotationText() {
    gRemoteStringParam[kAnnotationTextLength] = 0;
    memset(gAnnotationText, 0, sizeof gAnnotationText);
    memcpy(gAnnotationText, gRemoteStringParam, strnlen(gRemoteStringParam, kAnnotationTextLength));
}

}  // namespace

char gAnnotationText[kAnnotationTextLength + 1];
uint8_t gAnnotationLine = 0;
uint8_t gAnnotationMode = 0;

void SetAnnotationTextCommand() { TakeAnnotationText(); }

void SetAnnotationLineTextCommand() {
    gAnnotationLine = static_cast<uint8_t>(gRemoteIntParams[0]);
    TakeAnnotationText();
}

void SetAnnotationLinesCommand() { gAnnotationMode = kAnnotationLines; }

// 1 to 3 choose the annotation mode; 4 starts the chart's line and mark
// counting again, as a run start does. No chart header is printed here,
// the paper output being off.
void SetMarkModeCommand() {
    const int32_t mode = gRemoteIntParams[0];
    if (mode == kRestartChartCounting) {
        ResetChartLineCounters();
        return;
    }
    gAnnotationMode = static_cast<uint8_t>(mode);
}

void SetLogicPositionCommand() {
    gSetup.LogicPosition = static_cast<uint8_t>(gRemoteIntParams[0]);
    gSetup.LogicTraceHeight = static_cast<uint16_t>(gRemoteIntParams[1]);
}

// Widths 0 and 1 both store 0, which the setup validation raises to its
// minimum of 1.
void SetAllThicknessCommand() {
    const int32_t n = gRemoteIntParams[0] == 0 ? 1 : gRemoteIntParams[0];
    const uint8_t width = static_cast<uint8_t>(n < 4 ? n - 1 : kThickestLegacyWidth);
    for (int channel = 0; channel < kThicknessChannels; ++channel) gSetup.thickness[channel] = width;
}

void PanelPaperRecordCommand() { ChartRunKey(RecordKeyMode()); }
void PanelMemoryRecordCommand() { AcquisitionKey(RecordKeyMode()); }
// "ON" (1) holds a running display, "OFF" (0) releases a held one.
void PanelFreezeCommand() { DisplayHoldKey(static_cast<uint8_t>(gRemoteIntParams[0])); }
// "OFF" (0) stops the acquisition, "ON" (1) starts a chart plot.
void PanelHardcopyCommand() { ChartStartKey(static_cast<uint8_t>(gRemoteIntParams[0])); }

// With no plot running the progress goes back to 0 before it is told.
void QueryHardcopyCommand() {
    const bool plotting = gChartState != kChartIdle;
    if (!plotting) gChartProgress = 0;
    gRemoteIntParams[0] = plotting ? 1 : 0;
    gReplyNodes[0] = static_cast<uint8_t>(kRemoteNodeHardcopy);
    gReplyNodes[1] = static_cast<uint8_t>(kRemoteNodeHardcopyReply);
    gReplyNodeCount = 2;
}

void QueryHardcopyProgressReply() {
    snprintf(gRemoteReplyText, kRemoteReplyTextSize, "%3d", static_cast<int>(gChartProgress.load()));
    gRemoteIntParams[0] = 0;
    gReplyIntWidth = kWidthProgress;
}
