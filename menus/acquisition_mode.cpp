#include "menus/acquisition_mode.h"

#include "acquisition/trace_ring.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "menus/setting_actions.h"
#include "runtime/pending_message.h"
#include "texts/text_tables.h"

namespace {

constexpr uint8_t kTraceScreen = 11;

struct ModeFlags {
    uint8_t memory;
    uint8_t file;
    uint8_t templateRun;
};
constexpr ModeFlags kModeFlags[] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {1, 1, 0}};

const PendingMessage kModeImpossible = {1, kTxtModeImpossible};

}  // namespace

void SetAcquisitionMode(uint8_t mode) {
    gTraceClockMode = 0;
    if (gSetup.AnalysisMode == 1) {
        gTraceRingWriteIndex = 0;
        gSetup.DisplayKind = 0;
    }
    gSetup.AnalysisMode = 0;
    if (mode < sizeof kModeFlags / sizeof kModeFlags[0]) {
        gSetup.AcquisitionModeOn = kModeFlags[mode].memory;
        gSetup.RecordToFile = kModeFlags[mode].file;
        gSetup.TemplateMode = kModeFlags[mode].templateRun;
    }
    ApplySetup();
    gMenuScreen = kTraceScreen;
}

void EnterNetworkAnalysisMode() {
    gSetup.AnalysisMode = 0;
    gPendingMessage = &kModeImpossible;
    PostErrorMessage();
}
