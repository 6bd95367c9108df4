#include "runtime/power.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "acquisition/fpga_bringup.h"
#include "acquisition/run_control.h"
#include "core/device_files.h"
#include "platform/board/board.h"
#include "platform/os/os_sync.h"
#include "platform/os/os_time.h"
#include "remote/remote_services.h"
#include <string>

#include "core/console_report.h"
#include "core/instrument_locks.h"
#include "core/instrument_threads.h"
#include "core/ui_command.h"
#include "runtime/melody.h"
#include "core/file_layer.h"
#include "storage/low_battery_mark.h"
#include "storage/settings_save.h"
#include "ui/shell/host_window_hook.h"

SharedWord<uint8_t> gBatteryCallCount = 0;

namespace {

constexpr int kPowerKeyPriority = 254;
constexpr int kPowerMonitorPriority = 253;
constexpr int kBatteryAdcChannel = 2;
constexpr uint16_t kBuzzerSilent = 0x8000;
// Thresholds in the unit of the measured value (millivolts of battery).
constexpr float kLowBattery = 10000.0f;
constexpr float kBatteryRecovered = 10500.0f;
// The host sees a switched-off instrument as a program that ended well.
constexpr int kShutdownExitCode = 0;
constexpr int kFailedSaveExitCode = 1;

// The keep-running marker: a folder or file of this name on the USB key
// keeps the instrument powered after the program closes.
constexpr char kKeepRunningMarker[] = "/usb hd/QES_KEEP_RUNNING";

uint32_t PowerKeyThread(void*) {
    OsEvent* press = OsCreateEvent(false, false);
    if (!BoardAttachPinInterrupt(kPinPowerKey, kEdgeFalling, press)) return 18;
    while (true) {
        if (OsWaitForEvent(press, kOsInfinite) != kOsWaitSignaled) continue;
        if (gPowerQuestionOpen == 0) PostUiCommand(kUiCommandPowerOffQuestion, nullptr);
    }
}

uint32_t PowerMonitorThread(void*) {
    do {
        OsSleep(100);
        CheckBattery();
    } while (gQuitFlag == 0);
    return 18;
}

void SilenceBuzzer() { WriteFpgaRegister(kFpgaRegBuzzer, kBuzzerSilent); }

// A stop that never completes must not keep a failing battery from closing
// the instrument: the shutdown saves what it has after this many seconds.
constexpr int kLowBatteryStopWaitSeconds = 20;

// The acquisition state lives in the saved state, which the tick and the
// main loop change under the data lock.
bool AcquisitionNotIdle() {
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    return gAcquisitionState != 0;
}

void ShutDownOnLowBattery() {
    gLowBatteryLatched = 1;
    PostUiCommand(kUiCommandLowBattery, nullptr);
    MarkLowBatteryShutdown();
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        if (gAcquisitionState != 0) StopAcquisition();
    }
    for (int waited = 0; AcquisitionNotIdle() && waited < kLowBatteryStopWaitSeconds; ++waited) OsSleep(1000);
    if (AcquisitionNotIdle()) ConsoleSay("low battery: the acquisition did not stop; closing anyway");
    PostCloseToMainWindow();
}

}  // namespace

void StartPowerKeyThread() { StartInstrumentThread("PowerKey", PowerKeyThread, kPowerKeyPriority); }

void StartPowerMonitorThread() {
    StartInstrumentThread("BatteryMonitor", PowerMonitorThread, kPowerMonitorPriority);
    SilenceBuzzer();
}

void CheckBattery() {
    // The service page changes these bytes on the user-interface thread.
    if (std::atomic_ref<uint8_t>(gAppConfig.batteryFitted).load(std::memory_order_relaxed) == 0) return;
    gBatteryCallCount = gBatteryCallCount + 1;
    if (gBatteryCallCount < 5) return;
    gBatteryCallCount = 0;
    const int raw = BoardAdcRead(kBatteryAdcChannel);
    if (raw < 0) return;
    const float u = static_cast<float>(raw * static_cast<double>(BoardAdcScaleMicrovolts(kBatteryAdcChannel)) * 1e-6);
    const int calibration = std::atomic_ref<int8_t>(gAppConfig.batteryCorrection).load(std::memory_order_relaxed);
    const float v = u * 10000.0f * static_cast<float>(1000 + calibration) / 1000.0f;
    const uint16_t reading = static_cast<uint16_t>(static_cast<int32_t>(v));
    const int difference = gBatteryFiltered - reading;
    if (difference > 1000 || difference < -1000) {
        gBatteryFiltered = reading;
    } else {
        gBatteryFiltered = static_cast<uint16_t>(gBatteryFiltered + (reading - gBatteryFiltered) / 16);
    }
    if (v < kLowBattery && gLowBatteryLatched == 0) ShutDownOnLowBattery();
    if (v > kBatteryRecovered && gLowBatteryLatched == 1) gLowBatteryLatched = 0;
}

void BeginShutdown() {
    gQuitFlag = 1;
    gMelodyRequest = 0;
    StopMelody();
    SilenceBuzzer();
    SaveSettingsNow();
    NetworkShutdownHook();
    OsSleep(1000);
}

void ShutDownInstrument() {
    BeginShutdown();
    // A save that failed ends the process as a failure: whoever runs the
    // instrument learns that the settings of this run are lost.
    int exitCode = kShutdownExitCode;
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        const std::string failed = FailedSettingsSaves();
        if (!failed.empty()) exitCode = kFailedSaveExitCode;
        ConsoleReportShutdown(failed, exitCode);
    }
    if (IsFileMissing(kKeepRunningMarker) && gNoFpga == 0) {
        BoardSetPinDirection(kPinPowerHold, kGpioOutput);
        BoardWritePin(kPinPowerHold, 1);
        BoardWritePin(kPinPowerHold, 0);
    }
    // The worker threads were given their second to finish; the process
    // ends here without unwinding them.
    fflush(nullptr);
    _exit(exitCode);
}
