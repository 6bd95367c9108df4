#include "remote/annotation_commands.h"

#include <cstring>

#include "core/setup_record.h"
#include "remote/remote_interpreter.h"
#include "runtime/run_keys.h"

namespace {

// EPAI sets the inputs, not the function channels.
constexpr int kThicknessChannels = 205;
constexpr int32_t kThickestLegacyWidth = 2;

constexpr uint8_t kAnnotationLines = 1;
constexpr int32_t kKeyOn = 1;
// The record keys take 0 to start and 1 to stop only.
constexpr uint8_t kKeyStart = 0;
constexpr uint8_t kKeyStopOnly = 1;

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
