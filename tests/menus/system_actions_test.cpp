// The base chart speed kept within its indexes, and applied only to a chart
// that waits with its paper drive programmed.
#include <gtest/gtest.h>

#include "acquisition/acq_memory.h"
#include "acquisition/chart_run.h"
#include "acquisition/run_control.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "display/paper_drive.h"
#include "menus/system_actions.h"

namespace {

class BaseSpeed : public ::testing::Test {
protected:
    void SetUp() override {
        setup_ = gSetup;
        state_ = gSavedState;
        AllocateAcqStatusRecord();
        gSetup.ExternalClock = 0;
    }
    void TearDown() override {
        StopPaperDrive();
        gSetup = setup_;
        gSavedState = state_;
    }
    SetupRecord setup_{};
    SavedState state_{};
};

TEST_F(BaseSpeed, IndexesAboveSixteenAreKeptAtSixteenAndNoSpeedStays) {
    gChartRunState = 0;
    const struct {
        uint32_t stored;
        uint32_t kept;
    } cases[] = {{17, 16}, {18, 16}, {16, 16}, {3, 3}, {128, 128}, {0x80 | 20, 0x80 | 20}};
    for (const auto& c : cases) {
        gSetup.ChartSpeedIndex = c.stored;
        ApplyChartSpeed();
        EXPECT_EQ(gSetup.ChartSpeedIndex, c.kept) << c.stored;
    }
}

TEST_F(BaseSpeed, OnlyAWaitingChartWithItsDriveTakesTheNewSpeed) {
    SetupPaperDrive(5);
    gChartRunState = 0;
    gSetup.ChartSpeedIndex = 14;
    ApplyChartSpeed();
    EXPECT_EQ(StatusWord(kPaperDriveValueWord), 90) << "a stopped chart: the drive is left alone";
    gChartRunState = 2;
    ApplyChartSpeed();
    EXPECT_EQ(gChartSpeed, 14);
    EXPECT_EQ(StatusWord(kPaperDriveValueWord), 80);
    gChartRunState = 0;
}

}  // namespace
