/*
 * Brings the instrument up in a fixed order, then runs the user interface on the entry thread. The
 * pins come first, since the model input and the power key are read through them; the FPGA, the
 * shared locks, StartSystem and the window follow. What needs the user's attention, the power-key
 * question and the note on damaged files, is set going only after the window is shown.
 */
#include "runtime/program_entry.h"

#include "acquisition/acquisition_status.h"
#include "acquisition/fpga_bringup.h"
#include "core/console_report.h"
#include "core/instrument_locks.h"
#include "core/rtc_clock.h"
#include "core/saved_state.h"
#include "platform/board/board.h"
#include "platform/board/board_config.h"
#include "platform/fs/instrument_fs.h"
#include "platform/os/os_sync.h"
#include "platform/os/os_thread.h"
#include "platform/os/os_time.h"
#include "remote/remote_services.h"
#include "runtime/instrument_status.h"
#include "runtime/power.h"
#include "runtime/settings_file_check.h"
#include "runtime/start_system.h"
#include "core/file_layer.h"
#include "ui/shell/app.h"

namespace {

constexpr int kUiThreadPriority = 251;

// The power-hold pin goes high here; ShutDownInstrument later drives it low to switch the
// instrument off.
void SetUpBoardPins() {
    BoardSetPinAlternateFunction(153, 2, kGpioOutput);
    for (int pin : {34, kPinPowerHold, 79}) {
        BoardSetPinDirection(pin, kGpioOutput);
        BoardWritePin(pin, 1);
    }
    BoardSetPinDirection(kPinPowerKey, kGpioInput);
    BoardSetPinDirection(kPinModelInput, kGpioInput);
    BoardSetPadSetting(188, 1);
}

// Called before and after the FPGA is brought up. It sets the request but does not clear it, so a
// key found down at either moment is enough.
void NotePowerKeyHeld() {
    if (BoardReadPin(kPinPowerKey) == 0) gResetRequest = 1;  // active low
}

// A board without an FPGA runs on demonstration frames as it was asked to;
// one whose FPGA is not working falls back to them, which the console says.
void SayFpgaFallback() {
    // Speaks only when the configuration promises an FPGA and gNoFpga is set all the same; a board
    // configured without one stays silent.
    if (gNoFpga == 0 || !BoardCurrentConfig().fpgaPresent) return;
    if (IsFileMissing(kBitstreamPath)) {
        ConsoleSay("the FPGA is not configured and FlashDisk/xcqes580.bit is missing; running on demonstration frames");
    } else {
        ConsoleSay("the FPGA does not work after loading FlashDisk/xcqes580.bit (version %u); "
                   "running on demonstration frames",
                   static_cast<unsigned>(gFpgaVersion));
    }
}

}  // namespace

void SwapRenderPlugin() {
    static const char kReplacement[] = "\\flashdisk\\System\\xrrendererddraw.dll";
    static const char kPlugin[] = "\\flashdisk\\System\\xamlrenderplugin.dll";
    static const char kOldPlugin[] = "\\flashdisk\\System\\xamlrenderpluginEx.dll";
    if (IsFileMissing(kReplacement)) return;
    // Failures of the renames are ignored: the swap is tried again next start.
    FsRename(kPlugin, kOldPlugin);
    // This uses up the replacement's name, so the next start finds no such file and returns early.
    FsRename(kReplacement, kPlugin);
}

// The start-up picture belongs to the screen; without one there is nothing
// to show and start-up goes on.
uintptr_t ShowSplashWindow(uintptr_t, int) { return 0; }

int WinMain(uintptr_t instance, uintptr_t, const char*, int showCommand) {
    InitRtcI2cBus();
    SetUpBoardPins();
    gTenChannelVariant = BoardReadPin(kPinModelInput) == 1 ? 1 : 0;
    SwapRenderPlugin();
    NotePowerKeyHeld();
    OsSleep(100);
    {
        OsMutexLock hold(gDataMutex, kOsInfinite);
        gSavedState.BacklightLevel = 31;
    }
    RegisterAcquisitionStatus();
    InitFpga();
    SayFpgaFallback();
    NotePowerKeyHeld();
    const uintptr_t splash = ShowSplashWindow(instance, showCommand);
    (void)splash;

    OsThread* self = OsAdoptCurrentThread("UserInterface");
    OsSetThreadPriority(self, kUiThreadPriority);

    // Made ahead of StartSystem and the window, so that whatever these set going finds the locks
    // in place.
    gUiActionMutex = OsCreateMutex();
    gAcqMemoryLock = OsCreateCriticalSection();
    gDisplayBufferLock = OsCreateCriticalSection();
    SelectUsbOtgDriver();

    StartSystem();

    AppCreate(instance);
    AppShow();
    StartPowerKeyThread();
    PostDamagedFilesMessage();
    ConsoleReportReady(gTenChannelVariant == 1 ? "QES560" : "QES580");
    MarkStartupComplete();
    AppRun();
    // A close through ShutDownInstrument ends the process there with its own exit code and does
    // not come back to this line.
    return 0;
}
