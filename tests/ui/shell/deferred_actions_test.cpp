// The deferred actions that pages and windows queue for the main processing
// thread, run through the queue on a temporary root with the real file
// layer, clock chip and pop-up stack.
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "acquisition/channel_adjustment.h"
#include "core/clock_time.h"
#include "core/device_files.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "menus/acquisition_mode.h"
#include "platform/board/board.h"
#include "platform/board/board_rtc.h"
#include "platform/os/os_clock.h"
#include "core/remote_status.h"
#include "core/rtc_clock.h"
#include "shell_fixture.h"
#include "storage/file_copy.h"
#include "core/file_layer.h"
#include "support/held_elsewhere.h"
#include "support/temp_root.h"
#include "ui/shell/ui_action_queue.h"
#include "ui/system/wnd_time.h"

namespace {

// Runs each deferred action the way the program does, by posting it and then making a pass, and
// checks what it leaves behind in files, the clock chip, the setup record or a window. Run does
// both steps for the plain cases; the tests about a busy lock or a second thread post and run by
// hand. The setup record is global and several actions change it, so it is saved before a test and
// put back under the data lock afterwards.
class DeferredActions : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        savedSetup_ = std::make_unique<SetupRecord>(gSetup);
        RunUiActions();
    }
    void TearDown() override {
        // Still queued actions run before the record is restored, as one that ran later could
        // change the restored values again.
        RunUiActions();
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        gSetup = *savedSetup_;
    }
    // Queued as a handler queues it, run by the next main-loop pass.
    static void Run(UiAction action) {
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on to its
        // own checks.
        ASSERT_TRUE(PostUiAction(action));
        RunUiActions();
        EXPECT_EQ(gUiActionCount, 0);
    }
    static void SetPath(const char* path) { std::snprintf(gCurrentFilePath, kCurrentFilePathSize, "%s", path); }

    // Destroyed only after TearDown, so actions run there still find the temporary folders.
    TempRoot root_;
    std::unique_ptr<SetupRecord> savedSetup_;
};

TEST_F(DeferredActions, TheConfigurationSaveReplacesTheExtensionOfTheChosenPath) {
    struct Case {
        const char* chosen;
        const char* written;
    };
    // The extension is replaced whatever it was: RUN2.rec gives RUN2.cnf, and CFG1.cnf keeps its
    // name instead of gaining a second extension.
    const Case cases[] = {{"\\SD card\\CFG1.cnf", "SD card/CFG1.cnf"}, {"\\SD card\\RUN2.rec", "SD card/RUN2.cnf"}};
    for (const Case& c : cases) {
        SetPath(c.chosen);
        Run(SaveConfigurationAction);
        // The size shows that the file holds exactly one setup record's worth of bytes.
        EXPECT_EQ(root_.Read(c.written).size(), sizeof(SetupRecord)) << c.chosen;
        EXPECT_STREQ(gCurrentFilePath, c.chosen) << "the window's path stays as chosen";
    }
    EXPECT_FALSE(root_.Exists("SD card/CFG1.cnf.cnf"));
}

TEST_F(DeferredActions, TheCopyActionsCopyTheChosenFileToTheirMedium) {
    struct Case {
        UiAction action;
        const char* source;
        const char* from;
        const char* to;
    };
    const Case cases[] = {{CopyToUsbKeyAction, "\\SD card\\A.REC", "SD card/A.REC", "USB HD/A.REC"},
                          {CopyToSdCardAction, "\\USB HD\\B.REC", "USB HD/B.REC", "SD card/B.REC"}};
    // Puts the key's folder in place before the first copy, which writes into it; the SD card
    // folder comes with that case's source file.
    root_.Write("USB HD/.keep", "");
    for (const Case& c : cases) {
        root_.Write(c.from, std::string(700000, 'r'));
        gCopySingleFile = 1;
        SetPath(c.source);
        Run(c.action);
        // The action only starts the copy and the steps carry it on. The limit of 20 makes a copy
        // that never ends fail the next check instead of hanging the test.
        for (int step = 0; step < 20 && gCopyState != 0; ++step) StepFileCopy();
        EXPECT_EQ(gCopyState, 0);
        EXPECT_EQ(root_.Read(c.to), std::string(700000, 'r')) << c.to;
    }
}

TEST_F(DeferredActions, TheClockActionWritesTheEditedDateAndTimeToTheChip) {
    BoardReset();
    BoardStartRtc(root_.path() + "/rtc.txt", "", false, nullptr);
    InitRtcI2cBus();
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        // The fields run from seconds up to years, with the month counted from 0 and the year from
        // 1900: 9, 8, 7, 6, 4, 131 is 07:08:09 on 6 May 2031. The chip is read back below as month
        // 5 and year 2031.
        gEditedClock = ClockTime{9, 8, 7, 6, 4, 131, 0, 0, 0, -1};
    }
    Run(SetClockAction);
    OsDateTime chip{};
    BoardGetRtcTime(&chip);
    EXPECT_EQ(chip.year, 2031);
    EXPECT_EQ(chip.month, 5);
    EXPECT_EQ(chip.day, 6);
    EXPECT_EQ(chip.hour, 7);
    EXPECT_EQ(chip.minute, 8);
    EXPECT_LE(chip.second - 9, 1) << "the chip counts on from the written second";
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        // The program's own clock keeps the offset form, hence 131 and 4 here against 2031 and 5
        // on the chip.
        EXPECT_EQ(gClockTime.years, 131);
        EXPECT_EQ(gClockTime.month, 4);
        EXPECT_EQ(gClockTime.day, 6);
    }
    BoardReset();
    OsDateTime host{};
    OsFileTimeToDateTime(OsGetHostTimeAsFileTime(), &host);
    // Sets the system clock to the host's time, so that the edited date in 2031 does not stay for
    // later tests.
    OsSetSystemTime(host);
}

TEST_F(DeferredActions, TheSamplingPeriodActionAppliesTheStoredIndexWithinItsLimits) {
    const uint8_t top = gMaxChartSpeedIndex;
    struct Case {
        uint32_t stored;
        uint32_t applied;
    };
    // An index one past the top comes down to the top, but one five past it goes to 0. With a top
    // of 20, for example, 21 becomes 20 and 25 becomes 0.
    const Case cases[] = {{3, 3}, {top, top}, {top + 1u, top}, {top + 5u, 0}};
    for (const Case& c : cases) {
        {
            // The hold ends with this scope, before the pass in which the action takes the mutex
            // itself.
            OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
            gSetup.SamplingPeriodIndex = c.stored;
        }
        Run(ApplySamplingPeriodLocked);
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        EXPECT_EQ(gSetup.SamplingPeriodIndex, c.applied) << c.stored;
    }
}

TEST_F(DeferredActions, LockedActionsWaitAPassWhileTheDataLockStaysBusy) {
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        // One past the limit, so that the final check can tell an applied index, brought down to
        // the top, from an untouched one.
        gSetup.SamplingPeriodIndex = gMaxChartSpeedIndex + 1u;
    }
    for (UiAction action : {ApplySamplingPeriodLocked, ApplyChannelSettingsLocked}) {
        HeldElsewhere tick(gDataMutex);
        ASSERT_TRUE(PostUiAction(action));
        RunUiActions();  // its 5 s wait for the lock run out
        EXPECT_EQ(gUiActionCount, 1);
        EXPECT_EQ(gUiActionQueue[0], action);
        tick.Release();
        RunUiActions();
        EXPECT_EQ(gUiActionCount, 0);
    }
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    EXPECT_EQ(gSetup.SamplingPeriodIndex, gMaxChartSpeedIndex) << "applied once the lock came";
}

TEST_F(DeferredActions, TheCalibrationRefreshStoresTheCoefficientsAndSaysSo) {
    std::strcpy(gConfigFolder, "\\FlashDisk\\");
    gAppConfig = {};
    gAppConfig.serialNumber = 12;
    // Empties the pending events, so that the bit tested below was raised by this action.
    TakeInstrumentEvents();
    Run(CalibrationRefreshAction);
    // The serial number 12 appears in the file names padded to five digits.
    EXPECT_TRUE(root_.Exists("FlashDisk/Etal00012.bin"));
    EXPECT_TRUE(root_.Exists("FlashDisk/Etal00012_Fac.bin"));
    EXPECT_EQ(TakeInstrumentEvents() & 256u, 256u);
}

int gEndsHeard = 0;
HRESULT HearEnd(IXRDependencyObject*, XRBoolChangedEventArgs* args) {
    // Only a change to enabled counts, so a window that is first disabled and then enabled is
    // heard once.
    if (args && args->newValue) ++gEndsHeard;
    return S_OK;
}

TEST_F(DeferredActions, TheAdjustmentWindowHearsTheEndOfItsAdjustmentOnItsOwnThread) {
    ASSERT_EQ(OpenWindow(32), S_OK);
    Settle();
    XRPtr<IXRCustomUserControlBase> window;
    ASSERT_TRUE(gPopupStack[0]);
    gPopupStack[0]->GetRuntimeControl(&window);
    window->AddIsEnabledChangedEventHandler(HearEnd);
    gEndsHeard = 0;
    // A channel outside the adjustable inputs: the procedure ends at once.
    gAdjustMode = 0;
    gAdjustChannel = 255;
    // The window queues its run as it opens; the main loop runs it.
    EXPECT_TRUE(IsUiActionQueued(RunAdjustmentAction));
    // The pass runs on a thread of its own, so the news of the end has to cross to the window's
    // thread. The join makes the count below a settled value.
    std::thread mainLoop([] { RunUiActions(); });
    mainLoop.join();
    EXPECT_EQ(gEndsHeard, 0) << "the main processing thread touches no window";
    // The change reaches the window only when this thread, which opened it, handles its messages.
    Dispatch();
    EXPECT_EQ(gEndsHeard, 1);
    bool enabled = false;
    window->GetIsEnabled(&enabled);
    EXPECT_TRUE(enabled);
    CloseAllPopups();
}

}  // namespace
