// Threshold levels against the displayed range of a channel.
#include <gtest/gtest.h>

#include "acquisition/run_control.h"
#include "acquisition/threshold_marks.h"
#include "acquisition/trigger_conditions.h"
#include "core/channel_scale.h"
#include "core/setup_record.h"

namespace {

constexpr int kChannel = 3;

struct Case {
    const char* name;
    float bottom, top, s1, s2;
    uint8_t analysisMode;
    uint8_t memoryView;
    uint16_t raw1, raw2;
};

TEST(ThresholdMarks, LevelsInsideTheRangeOnly) {
    const Case cases[] = {
        {"middle and a quarter", -10, 10, 0, -5, 0, 0, 32768, 16384},
        {"on the edges: none", -10, 10, -10, 10, 0, 0, kNoThreshold, kNoThreshold},
        {"outside: none", 0, 100, 150, -1, 0, 0, kNoThreshold, kNoThreshold},
        {"empty range: none", 5, 5, 5, 5, 0, 0, kNoThreshold, kNoThreshold},
        {"analysis mode: none", -10, 10, 0, 5, 1, 0, kNoThreshold, kNoThreshold},
        {"analysis mode in memory view", -10, 10, 0, 5, 1, 1, 32768, 49152},
    };
    const SetupRecord saved = gSetup;
    for (const Case& c : cases) {
        gScaleBottom[kChannel] = c.bottom;
        gScaleTop[kChannel] = c.top;
        SetSetupThreshold(gSetup, kChannel, 0, c.s1);
        SetSetupThreshold(gSetup, kChannel, 1, c.s2);
        gSetup.AnalysisMode = c.analysisMode;
        gMemoryViewOn = c.memoryView;
        UpdateChannelThresholdMarks(kChannel);
        EXPECT_EQ(gThresholdsRaw[kChannel][0], c.raw1) << c.name;
        EXPECT_EQ(gThresholdsRaw[kChannel][1], c.raw2) << c.name;
        EXPECT_EQ(gThresholdRows[kChannel][0], kNoThreshold) << "no trace view yet: " << c.name;
    }
    gSetup = saved;
    gMemoryViewOn = 0;
}

TEST(ThresholdMarks, TheLogicWordAndNumbersPastTheTableHaveNone) {
    gThresholdsRaw[244][0] = 1;
    UpdateChannelThresholdMarks(244);
    EXPECT_EQ(gThresholdsRaw[244][0], kNoThreshold);
    UpdateChannelThresholdMarks(245);  // nothing written past the table
    UpdateChannelThresholdMarks(-1);
}

}  // namespace
