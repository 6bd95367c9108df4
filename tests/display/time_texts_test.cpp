// Duration texts: tables of (microseconds, expected text).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/saved_state.h"
#include "display/time_texts.h"

namespace {

class LanguageFixture {
protected:
    void Keep() { saved_ = gSavedState.Language; }
    void Restore() { gSavedState.Language = saved_; }
    uint8_t saved_ = 0;
};

struct DurationCase {
    float microseconds;
    const char* expected;
};

class FormatTimeMicrosecondsTest : public ::testing::TestWithParam<DurationCase>, protected LanguageFixture {
protected:
    void SetUp() override {
        Keep();
        gSavedState.Language = 1;
    }
    void TearDown() override { Restore(); }
};

TEST_P(FormatTimeMicrosecondsTest, LargestUnitThatFits) {
    char out[32];
    FormatTimeMicroseconds(out, sizeof(out), GetParam().microseconds);
    EXPECT_STREQ(out, GetParam().expected) << GetParam().microseconds;
}

INSTANTIATE_TEST_SUITE_P(
    Values, FormatTimeMicrosecondsTest,
    ::testing::Values(DurationCase{0.0f, "0s"}, DurationCase{-0.0f, "0s"}, DurationCase{1e-21f, "0s"},
                      DurationCase{-1500.0f, "-1.5ms"}, DurationCase{90e6f, "1.30min"},
                      DurationCase{1500.0f, "1.5ms"}, DurationCase{12.5f, "12.5\xB5s"},
                      DurationCase{0.5f, "0.5\xB5s"}, DurationCase{999.0f, "999\xB5s"},
                      DurationCase{1000.0f, "1ms"}, DurationCase{2e6f, "2s"}, DurationCase{2.25e6f, "2.25s"},
                      DurationCase{1.125e6f, "1.125s"}, DurationCase{59.5e6f, "59.5s"},
                      DurationCase{60e6f, "1min"}, DurationCase{125.0f * 60e6f, "2.05H"},
                      DurationCase{1.296e11f, "1.12D"}, DurationCase{-1.296e11f, "-1.12D"},
                      DurationCase{std::numeric_limits<float>::quiet_NaN(), "0s"},
                      DurationCase{std::numeric_limits<float>::infinity(), "89478485.07D"}));

struct DayLetterCase {
    uint8_t language;
    const char* expected;
};

class FormatTimeMicrosecondsDays : public ::testing::TestWithParam<DayLetterCase>, protected LanguageFixture {
protected:
    void SetUp() override { Keep(); }
    void TearDown() override { Restore(); }
};

TEST_P(FormatTimeMicrosecondsDays, DayLetterOfTheLanguage) {
    gSavedState.Language = GetParam().language;
    char out[32];
    FormatTimeMicroseconds(out, sizeof(out), 3 * 86400e6f);
    EXPECT_STREQ(out, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Languages, FormatTimeMicrosecondsDays,
                         ::testing::Values(DayLetterCase{0, "3J"}, DayLetterCase{1, "3D"}, DayLetterCase{2, "3T"},
                                           DayLetterCase{3, "3D"}, DayLetterCase{4, "3G"},
                                           DayLetterCase{5, "3D"}));

TEST(FormatTimeMicrosecondsBounds, CutsToTheBuffer) {
    char out[8] = "#######";
    FormatTimeMicroseconds(out, 4, -1500.0f);
    EXPECT_STREQ(out, "-1.");
    EXPECT_EQ(out[4], '#');
    FormatTimeMicroseconds(out, 2, 0.0f);
    EXPECT_STREQ(out, "0");
    FormatTimeMicroseconds(out, 0, 1500.0f);
    EXPECT_STREQ(out, "0");
}

}  // namespace
