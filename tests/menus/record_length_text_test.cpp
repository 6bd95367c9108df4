// The record-length text: a table of (recording settings, expected text).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "acquisition/run_control.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "menus/record_length_text.h"

namespace {

constexpr int32_t kOneMillisecond = 19;   // sampling-period index of 1 ms
constexpr int32_t kOneSecond = 28;

struct LengthCase {
    const char* name;
    std::vector<int> channels;            // recorded channels below 204
    uint8_t logic;
    uint8_t toMaximum;
    uint8_t unit;                         // 0 thousands, 1 millions
    float limit;
    uint32_t preTrigger;
    uint8_t external;
    int32_t period;
    uint8_t language;
    const char* expected;
    float limitAfter;                     // the sample limit the text leaves in the setup
};

class RecordLengthText : public ::testing::TestWithParam<LengthCase> {
protected:
    void SetUp() override {
        setup_ = gSetup;
        state_ = gSavedState;
        period_ = gAcqPeriodIndex;
        memset(&gSetup, 0, sizeof(gSetup));
    }
    void TearDown() override {
        gSetup = setup_;
        gSavedState = state_;
        gAcqPeriodIndex = period_;
    }
    SetupRecord setup_{};
    SavedState state_{};
    int32_t period_ = 0;
};

TEST_P(RecordLengthText, SamplesPerChannelAndDuration) {
    const LengthCase& c = GetParam();
    for (int channel : c.channels) ChannelSetAdd(&gSetup.RecordedChannels, channel);
    gSetup.LogicEnabled = c.logic;
    gSetup.FileSizeMode = c.toMaximum;
    gSetup.FileSizeUnit = c.unit;
    gSetup.FileSizeLimit = c.limit;
    gSetup.FilePreTriggerLength = c.preTrigger;
    gSetup.ExternalClock = c.external;
    gAcqPeriodIndex = c.period;
    gSavedState.Language = c.language;

    char text[80];
    memset(text, 'x', sizeof(text));
    text[sizeof(text) - 1] = '\0';   // a text already there is dropped
    FormatRecordLengthText(text, sizeof(text));
    EXPECT_EQ(std::string(text), c.expected);
    EXPECT_EQ(gSetup.FileSizeLimit, c.limitAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordLengthText,
    ::testing::Values(
        // 500 thousand samples at 1 ms: 500 s; durations from a day on end in
        // the day letter of the language.
        LengthCase{"Thousands", {0, 1}, 0, 0, 0, 500.0f, 0, 0, kOneMillisecond, 0,
                   "500 k \xE9" "chant./voie  (8.20min)", 500.0f},
        LengthCase{"ThousandsTrimmed", {0}, 0, 0, 0, 2.5f, 0, 0, kOneSecond, 0,
                   "2.5 k \xE9" "chant./voie  (41.40min)", 2.5f},
        // Raised to the pre-trigger length (its low 16 bits), not written back.
        LengthCase{"ThousandsAtLeastThePreTrigger", {0}, 0, 0, 0, 10.0f, 0x10032, 0, kOneMillisecond, 0,
                   "50 k \xE9" "chant./voie  (50s)", 10.0f},
        LengthCase{"Millions", {0, 1}, 0, 0, 1, 100.0f, 0, 0, kOneMillisecond, 0,
                   "100 M \xE9" "chant./voie  (1.04J)", 100.0f},
        // 4 x 300 million passes 1000 million: 250 each, written back.
        LengthCase{"MillionsClamped", {0, 1, 2, 3}, 0, 0, 1, 300.0f, 0, 0, kOneMillisecond, 0,
                   "250 M \xE9" "chant./voie  (2.21J)", 250.0f},
        // The clamp writes back the whole number 1000 / 3.
        LengthCase{"MillionsClampedToAWholeNumber", {0, 1, 2}, 0, 0, 1, 400.0f, 0, 0, kOneMillisecond, 0,
                   "333.333 M \xE9" "chant./voie  (3.21J)", 333.0f},
        // The logic word is one more recorded channel.
        LengthCase{"LogicWordCounts", {0, 1, 2}, 1, 0, 1, 300.0f, 0, 0, kOneMillisecond, 0,
                   "250 M \xE9" "chant./voie  (2.21J)", 250.0f},
        LengthCase{"RecordToMaximum", {5, 6, 7}, 0, 1, 0, 20.0f, 0, 0, kOneMillisecond, 0,
                   "333.333 M \xE9" "chant./voie  (3.21J)", 20.0f},
        // No duration without a known sampling period.
        LengthCase{"ExternalClock", {0, 1, 2, 3}, 0, 0, 1, 300.0f, 0, 1, kOneMillisecond, 0,
                   "250 M \xE9" "chant./voie", 250.0f},
        // No recorded channel counts as one.
        LengthCase{"NoChannelCountsAsOne", {}, 0, 0, 1, 2000.0f, 0, 0, kOneSecond, 0,
                   "1000 M \xE9" "chant./voie  (11574.02J)", 1000.0f},
        LengthCase{"English", {0, 1}, 0, 0, 0, 500.0f, 0, 0, kOneMillisecond, 1,
                   "500 k sample/channel  (8.20min)", 500.0f},
        LengthCase{"EnglishMillions", {0, 1, 2, 3}, 0, 0, 1, 300.0f, 0, 0, kOneMillisecond, 1,
                   "250 M sample/channel  (2.21D)", 250.0f}),
    [](const ::testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

TEST(RecordLengthTextBounds, StaysInsideTheBuffer) {
    const SetupRecord setup = gSetup;
    memset(&gSetup, 0, sizeof(gSetup));
    gSetup.FileSizeLimit = 3e38f;   // a limit no validation bounds
    char text[12];
    memset(text, 'x', sizeof(text));
    FormatRecordLengthText(text, 10);
    EXPECT_EQ(strlen(text), 9u);
    EXPECT_EQ(text[10], 'x');
    gSetup = setup;
}

}  // namespace
