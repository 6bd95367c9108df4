#include "display/chart_recorder.h"

#include "acquisition/acquisition_states.h"
#include "acquisition/channel_programming.h"
#include "acquisition/memory_blocks.h"
#include "acquisition/run_control.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "display/chart_paper.h"
#include "display/print_label_bitmap.h"

SharedWord<uint8_t> gChartState = kChartIdle;
SharedWord<uint16_t> gChartPaperLength = 0;
SharedWord<uint8_t> gChartSpeedIndex = 0;
SharedWord<uint8_t> gChartProgress = 0;
SharedWord<uint16_t> gChartXyDiagramLines = 0;
SharedWord<uint16_t> gChartXyDiagramOffset = 0;

namespace {

constexpr uint16_t kPrintoutLines = 2400;
constexpr uint16_t kXyDiagramLines = 800;
constexpr uint8_t kSpeedNormal = 14;
constexpr uint8_t kSpeedAcquiring = 13;
constexpr uint8_t kSpeedDense = 12;
// Stored words per millimetre of paper above which the chart slows down.
constexpr long long kDenseWordsPerMm = 100000;

void StartStage() {
    gChartState = kChartIdle;
    gReviewLoadState = 0;
    gSavedState.CursorOnTrace = 0;
    StopPaperDrive();
    // Paper output is disabled (IsPaperOutputDisabled answers 1): the stage
    // ends here and the recorder is idle again; the printing stages behind
    // it never run and are left out.
}

}  // namespace

void RequestChartStart() {
    if (gChartState != kChartIdle) return;
    gChartPaperLength = kPrintoutLines;
    gChartState = kChartStartRequested;
}

void StartChartRecording() {
    gChartStopRequest = 0;
    // A new printout starts its end-of-chart labels from their first row.
    {
        PrintLabelLock lock;
        gPrintLabelRow = 0;
    }
    RequestChartStart();
}

void ResetPaperLength() {
    gSetup.PaperMode = 0;
    gChartXyDiagramLines = kXyDiagramLines;
    gChartXyDiagramOffset = 0;
}

void StepChartRecorder() {
    switch (gChartState) {
    case kChartStartRequested: StartStage(); break;
    case kChartPrinting:
    case kChartStopRequested:
        // No printout runs on this instrument: a recorder found running or
        // stopping goes idle, so that it never holds the run keys back.
        gChartState = kChartIdle;
        break;
    default: break;
    }
}

uint8_t ChooseChartSpeedIndex() {
    gChartSpeedIndex = kSpeedNormal;
    if (gSavedState.RecordKeyRun == 0) {
        if (gSetup.ChartSpeedOption == 0) return static_cast<uint8_t>(gSetup.SamplingPeriodIndex & 0xFF);
        return kSpeedAcquiring;
    }
    gChartSpeedIndex = kSpeedAcquiring;
    const long long pointsPerMm = static_cast<long long>(GetSamplingPeriodValue(gSetup.SamplesPerMm));
    if (gSetup.ChartLengthLimit == 0 && pointsPerMm * gWordsPerSample > kDenseWordsPerMm) {
        gChartSpeedIndex = kSpeedDense;
    }
    return gChartSpeedIndex;
}
