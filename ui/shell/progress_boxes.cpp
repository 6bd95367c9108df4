#include "ui/shell/progress_boxes.h"

#include <algorithm>
#include <cstdio>

#include "core/instrument_locks.h"
#include "core/text_lookup.h"
#include "storage/trace_export.h"
#include "display/chart_recorder.h"
#include "platform/os/os_sync.h"
#include "storage/file_copy.h"
#include "storage/recording_writer.h"
#include "texts/text_tables.h"
#include "ui/shell/message_services.h"
#include "ui/shell/ui_action_queue.h"

namespace {

// The text is built in a buffer of this size; the window keeps what fits.
constexpr size_t kBoxTextSize = 512;
constexpr uint32_t kFullPercent = 100;

uint8_t ExportPercent() { return static_cast<uint8_t>(std::min<uint32_t>(gExportProgress, kFullPercent)); }
uint8_t CopyPercent() { return gCopyProgress; }
uint8_t ChartPercent() { return gChartProgress; }

// The cancels run on the main processing thread, which steps the jobs: a
// change made between two of its steps is never undone by the next one.
void EndExport() {
    if (gExportState != 0) gExportState = 3;
}
void StopChart() {
    if (gChartState != kChartIdle) gChartState = kChartStopRequested;
}
void CancelExport() { PostUiAction(EndExport); }
void CancelCopy() { PostUiAction(CancelFileCopy); }
void CancelChart() { PostUiAction(StopChart); }

}  // namespace

void ShowSaveProgressBox() {
    char name[kRecordingBaseNameSize] = {};
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        if (hold.held()) std::snprintf(name, sizeof name, "%s", gRecordingBaseName);
    }
    char text[kBoxTextSize];
    std::snprintf(text, sizeof text, " %s\n%s\n%s\n", Tr(kTxtSauvegardeEnCours), name, Tr(kTxtEcritureEnCours));
    gExportProgress = 0;
    ShowProgressWindow(text, ExportPercent, CancelExport);
}

void ShowCopyProgressBox() {
    char text[kBoxTextSize];
    std::snprintf(text, sizeof text, " %s\n", Tr(kTxtCopieEnCours));
    ShowProgressWindow(text, CopyPercent, CancelCopy);
}

void ShowTraceProgressBox() { ShowProgressWindow(Tr(kTxtTraceEnCours), ChartPercent, CancelChart); }

void ShowDiskTooSlowError() { ShowErrorMessage(Tr(kTxtTransfertDisqueTropRapide)); }
