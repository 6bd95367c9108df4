/*
 * Feeds battery voltages to the simulated board and follows them through CheckBattery: a divider
 * of five calls, a correction, a smoothing filter, and a latch that triggers the low-battery
 * shutdown once. The results are read from globals, from the messages a captured window received
 * and from a mark file under a temporary root, which the next start takes.
 */
#include "runtime/power.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/device_files.h"
#include "core/instrument_locks.h"
#include "core/saved_state.h"
#include "platform/board/board.h"
#include "platform/os/os_sync.h"
#include "platform/os/os_time.h"
#include "storage/low_battery_mark.h"
#include "support/captured_main_window.h"
#include "support/temp_root.h"

namespace {

// The battery monitor measures on every fifth call (every 500 ms).
class BatteryMonitor : public ::testing::Test {
protected:
    void SetUp() override {
        BoardReset();
        memset(&gAppConfig, 0, sizeof gAppConfig);
        gAppConfig.batteryFitted = 1;
        gBatteryCallCount = 0;
        gBatteryFiltered = 0;
        gLowBatteryLatched = 0;
    }

    // Relies on the call count standing at a multiple of five, so that the last call measures once
    // with the voltage just set.
    void Measure(uint32_t millivolts) {
        BoardSetBatteryMillivolts(millivolts);
        for (int call = 0; call < 5; ++call) CheckBattery();
    }
    int ShutdownsPosted() { return main_.Count(kWmClose); }

    TempRoot root_;
    CapturedMainWindow main_;
};

TEST_F(BatteryMonitor, MeasuresOnEveryFifthCall) {
    BoardSetBatteryMillivolts(12000);
    for (int call = 0; call < 4; ++call) CheckBattery();
    EXPECT_EQ(gBatteryFiltered, 0);
    CheckBattery();
    EXPECT_EQ(gBatteryFiltered, 12000);
}

// A step over 1,000 replaces the filtered value, as the first reading does from 0. A smaller one
// moves it by a sixteenth: 1,000 / 16 gives 62 and -160 / 16 gives -10.
TEST_F(BatteryMonitor, LargeStepsJumpAndSmallOnesAreSmoothed) {
    Measure(12000);
    Measure(13001);
    EXPECT_EQ(gBatteryFiltered, 13001) << "1,001 above the filtered value replaces it";
    Measure(14001);
    EXPECT_EQ(gBatteryFiltered, 13001 + 62) << "1,000 above moves it by a sixteenth";
    Measure(13063 - 160);
    EXPECT_EQ(gBatteryFiltered, 13063 - 10) << "downwards, rounded toward zero";
}

TEST_F(BatteryMonitor, CalibrationCorrectsInThousandths) {
    gAppConfig.batteryCorrection = -10;
    Measure(12000);
    EXPECT_NEAR(gBatteryFiltered, 11880, 1) << "-10 lowers every reading by 1 %";
}

TEST_F(BatteryMonitor, LowBatteryWarnsOnceUntilItRecovers) {
    Measure(9900);
    EXPECT_EQ(gLowBatteryLatched, 1);
    EXPECT_EQ(ShutdownsPosted(), 1);
    ASSERT_FALSE(main_.Messages().empty());
    EXPECT_EQ(main_.Messages().front().message, kWmUser);
    EXPECT_EQ(main_.Messages().front().wParam, 31u) << "the low-battery message comes first";
    EXPECT_EQ(root_.Read("FlashDisk/batteriefaible.txt"), "1");

    Measure(10200);
    Measure(9900);
    EXPECT_EQ(ShutdownsPosted(), 1) << "no new warning without a rise above 10,500 first";
    // The reading itself lifts the latch: smoothing from about 9,917 would bring the filtered
    // value only to about 9,959, well under 10,500.
    Measure(10600);
    EXPECT_EQ(gLowBatteryLatched, 0);
    Measure(9900);
    EXPECT_EQ(ShutdownsPosted(), 2);
}

TEST_F(BatteryMonitor, AnAcquisitionThatNeverStopsDelaysTheLowBatteryCloseOnlySoLong) {
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        gSavedState.AcquisitionState = 4;  // a stop asked for that nothing finishes
    }
    // CheckBattery runs on this thread and waits for the acquisition to stop, until it gives up
    // and posts the close. Unsigned subtraction keeps the elapsed time right across a wrap of the
    // tick counter.
    const uint32_t start = OsGetTickCount();
    Measure(9900);
    const uint32_t waited = OsGetTickCount() - start;
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        gSavedState.AcquisitionState = 0;
    }
    EXPECT_GE(waited, 19000u);
    // Bounded, not for ever: a busy machine stretches the measuring passes.
    EXPECT_LT(waited, 60000u);
    EXPECT_EQ(ShutdownsPosted(), 1);
}

TEST_F(BatteryMonitor, OffMeansNothingIsMeasured) {
    Measure(12000);
    gAppConfig.batteryFitted = 0;
    // 8,000 is low enough to latch, so the unchanged values show that these calls measured
    // nothing.
    Measure(8000);
    EXPECT_EQ(gBatteryFiltered, 12000);
    EXPECT_EQ(gLowBatteryLatched, 0);
    EXPECT_EQ(ShutdownsPosted(), 0);
}

// Taking the mark returns 1 and leaves 0 in the file instead of deleting it, so the following take
// finds no shutdown to report.
TEST(LowBatteryMark, IsTakenOnceAtTheNextStart) {
    TempRoot root;
    EXPECT_EQ(TakeLowBatteryShutdownMark(), 0) << "a missing mark file is no low-battery shutdown";
    MarkLowBatteryShutdown();
    EXPECT_EQ(TakeLowBatteryShutdownMark(), 1);
    EXPECT_EQ(root.Read("FlashDisk/batteriefaible.txt"), "0");
    EXPECT_EQ(TakeLowBatteryShutdownMark(), 0);
}

}  // namespace
