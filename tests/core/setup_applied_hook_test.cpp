// The setup's defaults, validation and application make their steps above
// the core through the registered table only, each at its point among the
// core's repairs; before registration the core's repairs alone are made.
#include "core/setup_applied_hook.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "acquisition/setup_hooks.h"
#include "core/colour_palette.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "menus/setup_steps.h"
#include "support/temp_root.h"

namespace {

// Each step as it ran, with what the core had repaired by then.
struct StepSeen {
    std::string step;
    int chartBands;
    int customPageFlag;
    int modbusPort;
};

std::vector<StepSeen> gSeen;

void See(const char* step) {
    gSeen.push_back({step, gSetup.ChartLayout.BandCount, gSetup.CustomPage1.PageFlag,
                     static_cast<int>(gSetup.ModbusPort)});
}

constexpr SetupSteps kRecordedSteps{
    [] { See("chartOrder"); },       [] { See("analysisDefaults"); }, [] { See("analysisItems"); },
    [] { See("reviewWindow"); },     [] { See("analysisAndSpeed"); }, [] { See("speedLimit"); },
    [] { See("hardware"); },
};

std::vector<std::string> StepNames() {
    std::vector<std::string> names;
    for (const StepSeen& seen : gSeen) names.push_back(seen.step);
    return names;
}

class SetupAppliedHookTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitColourPalette();
        memset(&gSavedState, 0, sizeof gSavedState);
        gSeen.clear();
    }
    // The program's other tests apply setups with the instrument's steps.
    void TearDown() override { RegisterSetupStepHandlers(); }
    TempRoot root_;
};

TEST_F(SetupAppliedHookTest, BeforeRegistrationOnlyTheCoreRepairsAreMade) {
    RegisterSetupSteps(nullptr);
    ResetSetupToDefaults();
    gSetup.ChartLayout.BandCount = 0;
    ApplySetup();
    EXPECT_TRUE(gSeen.empty());
    EXPECT_EQ(gSetup.ModbusPort, 502);
    EXPECT_EQ(gSetup.CustomPage1.PageFlag, 1);
    EXPECT_EQ(gSetup.ChartLayout.BandCount, 1);
}

TEST_F(SetupAppliedHookTest, TheDefaultsRunEachStepOnceInItsPlace) {
    RegisterSetupSteps(&kRecordedSteps);
    ResetSetupToDefaults();
    const std::vector<std::string> expected{"chartOrder",   "chartOrder",       "analysisDefaults",
                                            "analysisItems", "chartOrder",       "reviewWindow",
                                            "analysisAndSpeed", "speedLimit",    "hardware"};
    ASSERT_EQ(StepNames(), expected);
    // The analysis defaults come before the files' and pages' defaults, the
    // item table after them.
    EXPECT_EQ(gSeen[2].customPageFlag, 0);
    EXPECT_NE(gSeen[2].modbusPort, 502);
    EXPECT_EQ(gSeen[3].customPageFlag, 1);
    EXPECT_EQ(gSeen[3].modbusPort, 502);
}

struct BandCase {
    int bandsBefore;
    std::vector<std::string> steps;
    std::vector<int> bandsSeen;
};

TEST_F(SetupAppliedHookTest, ApplyingASetupRunsTheStepsAfterTheRepairsBeforeThem) {
    const BandCase cases[] = {
        // A count of 0 is raised to 1 before the chart order is rebuilt.
        {0, {"chartOrder", "reviewWindow", "analysisAndSpeed", "speedLimit", "hardware"}, {1, 1, 1, 1, 1}},
        // A count above 10 is reset after the analysis, and the order rebuilt
        // again before the speed limit.
        {50,
         {"chartOrder", "reviewWindow", "analysisAndSpeed", "chartOrder", "speedLimit", "hardware"},
         {50, 50, 50, 1, 1, 1}},
    };
    for (const BandCase& c : cases) {
        SCOPED_TRACE(c.bandsBefore);
        RegisterSetupSteps(nullptr);
        ResetSetupToDefaults();
        gSetup.ChartLayout.BandCount = static_cast<uint8_t>(c.bandsBefore);
        gSeen.clear();
        RegisterSetupSteps(&kRecordedSteps);
        ApplySetup();
        EXPECT_EQ(StepNames(), c.steps);
        std::vector<int> bands;
        for (const StepSeen& seen : gSeen) bands.push_back(seen.chartBands);
        EXPECT_EQ(bands, c.bandsSeen);
    }
}

TEST_F(SetupAppliedHookTest, ARegistrationOfNothingStopsTheSteps) {
    RegisterSetupSteps(&kRecordedSteps);
    ValidateSetup();
    const size_t seen = gSeen.size();
    EXPECT_GT(seen, 0u);
    RegisterSetupSteps(nullptr);
    ValidateSetup();
    EXPECT_EQ(gSeen.size(), seen);
}

TEST_F(SetupAppliedHookTest, TheStartUpStepsReachTheAcquisition) {
    ResetSetupToDefaults();
    gSpeedLimitIndex = 3;
    ValidateSetup();
    EXPECT_EQ(gSpeedLimitIndex, 19);
}

}  // namespace
