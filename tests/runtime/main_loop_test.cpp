/*
 * Exercises duties of the main loop: dimming the backlight, posting the idle command and serving
 * requests. OnTickDivider counts the dimming time down, DimBacklightWhenIdle acts on it later, and
 * a touch sent through MainWindowProc restores the level and restarts the count. Register writes
 * are caught by a test hook and posted messages by a captured window.
 */
#include "runtime/main_loop.h"

#include <gtest/gtest.h>

#include <cstring>

#include "acquisition/acquisition_test_hooks.h"
#include "acquisition/fpga_bringup.h"
#include "core/device_files.h"
#include "core/idle_time.h"
#include "core/melody_request.h"
#include "core/saved_state.h"
#include "menus/backlight.h"
#include "platform/xaml/host_window.h"
#include "platform/xaml/window_messages.h"
#include "runtime/hardware_tick.h"
#include "support/captured_main_window.h"
#include "ui/shell/host_window_hook.h"

namespace {

// The backlight register is written, never read back: the test keeps what
// reached it.
uint16_t gBacklightRegister = 0;
uint16_t ReadNothing(uint32_t) { return 0; }
void RecordBacklight(uint32_t byteOffset, uint16_t value) {
    if (byteOffset == kFpgaRegBacklight) gBacklightRegister = value;
}

class MainLoop : public ::testing::Test {
protected:
    void SetUp() override {
        memset(&gSavedState, 0, sizeof gSavedState);
        memset(&gAppConfig, 0, sizeof gAppConfig);
        gBacklightLevel = 0;
        gBacklightCountdown = -1;
        gIdlePassCount = 0;
        gMelodyRequest = 0;
        gBacklightRegister = 0;
        // From here on register reads give 0 and writes reach RecordBacklight, until TearDown
        // takes the hooks out again for later tests.
        SetFpgaAccessForTest(ReadNothing, RecordBacklight);
    }
    void TearDown() override { SetFpgaAccessForTest(nullptr, nullptr); }

    uint16_t BacklightRegister() const { return gBacklightRegister; }

    // Touches reach the instrument as the host window's mouse messages.
    void Touch() {
        bool handled = false;
        MainWindowProc(nullptr, main_.window(), kWmLButtonDown, 0, 0, &handled);
    }

    CapturedMainWindow main_;
};

// Two minutes are 120,000 ms / 5 ms = 24,000 slow passes. After 23,999 the count is 1 and nothing
// may dim; at 0 the level falls to 5 + 1, and -1 stops the count until a touch.
TEST_F(MainLoop, AutoDimDimsAfterItsTimeAndATouchRestores) {
    gSavedState.BacklightLevel = 40;
    gSavedState.AutoDimEnabled = 1;
    gSavedState.AutoDimMinutes = 2;
    gAppConfig.minimumBacklight = 5;
    RestoreBacklight();
    EXPECT_EQ(BacklightRegister(), 40);
    EXPECT_EQ(gBacklightCountdown, 24000);

    for (int pass = 0; pass < 23999; ++pass) OnTickDivider();
    DimBacklightWhenIdle();
    EXPECT_EQ(BacklightRegister(), 40) << "one slow pass before the two minutes are up";
    OnTickDivider();
    DimBacklightWhenIdle();
    EXPECT_EQ(BacklightRegister(), 6) << "minimum + 1";
    EXPECT_EQ(gBacklightCountdown, -1);

    Touch();
    EXPECT_EQ(BacklightRegister(), 40);
    EXPECT_EQ(gBacklightCountdown, 24000);
}

TEST_F(MainLoop, WithAutoDimOffTheScreenNeverDims) {
    gSavedState.BacklightLevel = 40;
    gSavedState.AutoDimMinutes = 2;
    RestoreBacklight();
    EXPECT_EQ(gBacklightCountdown, -1);
    for (int pass = 0; pass < 30000; ++pass) OnTickDivider();
    DimBacklightWhenIdle();
    EXPECT_EQ(BacklightRegister(), 40);
    // A value that differs from the saved 40 shows whether the touch restored anything.
    gBacklightLevel = 12;
    Touch();
    EXPECT_EQ(gBacklightLevel, 12u) << "a touch restores the backlight only when auto-dim is on";
}

TEST_F(MainLoop, BacklightLevelBelowTwoIsWrittenAsTwo) {
    // The register gets the low 8 bits, raised to at least 2: 257 leaves 1 and becomes 2, 300
    // leaves 44. gBacklightLevel keeps the level as it was given.
    const struct { uint32_t level; uint16_t written; } kCases[] = {{0, 2}, {1, 2}, {2, 2}, {31, 31}, {257, 2}, {300, 44}};
    for (const auto& c : kCases) {
        SetBacklightLevel(c.level);
        EXPECT_EQ(BacklightRegister(), c.written) << "level " << c.level;
        EXPECT_EQ(gBacklightLevel, c.level);
    }
}

TEST_F(MainLoop, TwoHoursWithoutATouchPostTheIdleCommandOnce) {
    // At 20 ms a housekeeping pass, two hours are 360,000 passes. The first pass here reaches that
    // number; the second exceeds it, posts the command and restarts from 0, which is why the third
    // stays silent.
    gIdlePassCount = 360000 - 1;
    RunPeriodicHousekeeping();
    EXPECT_TRUE(main_.Messages().empty()) << "360,000 passes is not yet more than two hours";
    RunPeriodicHousekeeping();
    ASSERT_EQ(main_.Messages().size(), 1u);
    EXPECT_EQ(main_.Messages()[0].message, kWmUser);
    EXPECT_EQ(main_.Messages()[0].wParam, 30u);
    EXPECT_EQ(gIdlePassCount, 0u);
    RunPeriodicHousekeeping();
    EXPECT_EQ(main_.Messages().size(), 1u);
}

TEST_F(MainLoop, TouchResetsTheIdleCountAndClicksOnlyWhenAsked) {
    gIdlePassCount = 1234;
    Touch();
    EXPECT_EQ(gIdlePassCount, 0u);
    EXPECT_EQ(gMelodyRequest, 0);
    gSavedState.SetupValidatedFlag = 1;
    Touch();
    EXPECT_EQ(gMelodyRequest, 6);
}

TEST_F(MainLoop, LiveTraceCheckIsServedAndCleared) {
    gLiveTraceCheck = 1;
    RunPeriodicHousekeeping();
    EXPECT_EQ(gLiveTraceCheck, 0);
}

TEST_F(MainLoop, PassRequestsSkipTheNextWait) {
    gMainLoopNoWait = 0;
    gHousekeepingRequest = 0;
    RequestMainLoopPass();
    EXPECT_EQ(gMainLoopNoWait, 1);
    EXPECT_EQ(gHousekeepingRequest, 0);
    RequestMainLoopHousekeeping();
    EXPECT_EQ(gHousekeepingRequest, 1);
    // The no-wait mark is still set by the request, so this step does not depend on the event
    // being signaled.
    MainLoopStep();
    EXPECT_EQ(gHousekeepingRequest, 0) << "the pass served the housekeeping";
    gMainLoopNoWait = 0;
}

}  // namespace
