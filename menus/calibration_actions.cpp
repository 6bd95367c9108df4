#include "menus/calibration_actions.h"

#include "acquisition/channel_adjustment.h"
#include "acquisition/trace_ring.h"
#include "core/device_files.h"
#include "core/instrument_locks.h"
#include "core/remote_status.h"
#include "core/setup_validation.h"
#include "core/reject_if_running.h"
#include "core/setting_actions.h"
#include "platform/fs/instrument_fs.h"
#include "platform/os/os_sync.h"
#include "storage/recording_writer.h"

namespace {

constexpr uint8_t kMenuBusy = 10;
constexpr uint8_t kServiceScreen = 13;
constexpr uint8_t kModeAfterAdjust = 2;
constexpr int kCalibrationPathSize = 64;

// System file times count 100 ns from 1601; the fs layer takes seconds
// from 1970.
constexpr int64_t kUnixEpochFileTime = 116444736000000000;
constexpr int64_t kFileTimeUnitsPerSecond = 10000000;

int64_t UnixSecondsOf(uint64_t fileTime) {
    return (static_cast<int64_t>(fileTime) - kUnixEpochFileTime) / kFileTimeUnitsPerSecond;
}

}  // namespace

void RunCalibration() {
    if (IsAcquisitionOrChartRunning() != 0 || gFileWriterState != 0) {
        RaiseInstrumentEvent(kCalibrationEndedEvent | kCalibrationFaultEvent);
        return;
    }
    gMenuUiState = kMenuBusy;
    gAdjustFailures = 0;
    RunAdjustmentProcedure();
    RaiseInstrumentEvent(kCalibrationEndedEvent | (gAdjustFailures != 0 ? kCalibrationFaultEvent : 0));
    gServiceScreenPending = 1;
}

void ReloadCalibration() {
    gWriteFactoryCalibration = 1;
    const uint32_t error = SaveCalibrationFiles();
    CheckCalibrationRecord(0);
    EnterServiceScreenAfterAdjust();
    RaiseInstrumentEvent(kCalibrationEndedEvent | (error != 0 ? kCalibrationFaultEvent : 0));
}

// Runs on the user-interface thread: the setup and the calibration are
// shared with the tick and the main loop, so it holds the data lock.
uint32_t SaveCalibration() {
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    if (!hold.held()) return kCalibrationRestoreFailed;
    gCalibrationStatus = 0;
    // A factory file that cannot be read must not have the coefficients in
    // memory written over the user's file as if they were the factory's.
    const uint8_t missingBefore = gCalibrationMissing;
    gCalibrationMissing = 0;
    LoadCalibrationFile(1);
    if (gCalibrationMissing != 0) {
        gCalibrationMissing = missingBefore;
        return kCalibrationRestoreFailed;
    }
    const uint64_t factoryTime = gCalibrationFileTime;
    CheckCalibrationRecord(1);
    gWriteFactoryCalibration = 0;
    gCalibrationStatus = 0;
    const uint32_t written = SaveCalibrationFiles();
    char userPath[kCalibrationPathSize];
    BuildCalibrationPath(0, userPath, sizeof userPath);
    FsSetModifiedTime(userPath, UnixSecondsOf(factoryTime));  // skipped when it cannot be opened
    ApplySetup();
    return written;
}

uint8_t CheckValueInRange(int32_t value, int32_t low, int32_t high, int32_t expected) {
    if (value <= low || value >= high) return 1;
    return value == expected ? 2 : 0;
}

int EnterServiceScreen(uint8_t mode) {
    gTraceHold = 1;
    gMenuScreen = kServiceScreen;
    const int running = RejectIfRunning();
    if (running == 0 && mode != kModeAfterAdjust) gServiceFrameHidden = 1;
    return running;
}

int EnterServiceScreenAfterAdjust() {
    gUsageCounterPresses = 0;
    return EnterServiceScreen(kModeAfterAdjust);
}
