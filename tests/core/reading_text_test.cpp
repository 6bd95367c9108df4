// Reading texts of the channel pages: tables of (channel setting, value,
// expected text).
#include <gtest/gtest.h>

#include <memory>

#include "core/channel_print_format.h"
#include "core/setup_record.h"
#include "core/value_format.h"

namespace {

// Both channels get the same number format in SetUp, so a differing text comes from the channel's
// own settings.
constexpr int kInput = 30;
constexpr int kFunctionChannel = 210;

struct ReadingCase {
    int channel;
    uint8_t type;
    uint8_t scalingLaw;
    uint8_t analysisMode;
    const char* expected;
};

// Cases change the global setup record and two number formats, so the fixture copies these first
// and puts them back for the program's other tests.
class FormatReadingTextTest : public ::testing::TestWithParam<ReadingCase> {
protected:
    void SetUp() override {
        saved_ = std::make_unique<SetupRecord>(gSetup);
        savedInputFormat_ = gNumberFormat[kInput];
        savedFunctionFormat_ = gNumberFormat[kFunctionChannel];
        // In this format 1500 reads as 1.5 k, so the expected text tells whether the number format
        // or the trimmed form was used.
        gNumberFormat[kInput] = kNumberFormatPrefix;
        gNumberFormat[kFunctionChannel] = kNumberFormatPrefix;
    }
    void TearDown() override {
        gSetup = *saved_;
        gNumberFormat[kInput] = savedInputFormat_;
        gNumberFormat[kFunctionChannel] = savedFunctionFormat_;
    }
    std::unique_ptr<SetupRecord> saved_;
    uint8_t savedInputFormat_ = 0;
    uint8_t savedFunctionFormat_ = 0;
};

TEST_P(FormatReadingTextTest, TrimmedOrInTheChannelsNumberFormat) {
    const ReadingCase& c = GetParam();
    // Channel -1 has no slot in the arrays and must not be used as an index.
    if (c.channel >= 0 && c.channel < kAnalogChannelSlots) {
        gSetup.ChannelType[c.channel] = c.type;
        gSetup.function[c.channel] = c.scalingLaw;
    }
    gSetup.AnalysisMode = c.analysisMode;
    char out[40] = "not cleared";
    FormatReadingText(c.channel, 1500.0, "|C", out, sizeof(out));
    EXPECT_STREQ(out, c.expected);
}

// Type 2 is trimmed with law 2 in mode 0, but law 1 or mode 1 brings the number format back. Types
// 3, 6, 7 and 8 are trimmed too.
INSTANTIATE_TEST_SUITE_P(
    Channels, FormatReadingTextTest,
    ::testing::Values(ReadingCase{kInput, 2, 2, 0, "1500|C"}, ReadingCase{kInput, 2, 1, 0, "1.5 k|C"},
                      ReadingCase{kInput, 2, 0, 1, "1.5 k|C"}, ReadingCase{kInput, 3, 0, 0, "1500|C"},
                      ReadingCase{kInput, 6, 0, 0, "1500|C"}, ReadingCase{kInput, 7, 0, 0, "1500|C"},
                      ReadingCase{kInput, 8, 0, 0, "1500|C"}, ReadingCase{kInput, 0, 0, 0, "1.5 k|C"},
                      ReadingCase{kInput, 1, 0, 0, "1.5 k|C"}, ReadingCase{kInput, 4, 0, 0, "1.5 k|C"},
                      ReadingCase{kInput, 5, 0, 0, "1.5 k|C"}, ReadingCase{kInput, 9, 0, 0, "1.5 k|C"},
                      ReadingCase{kInput, 12, 0, 0, "1.5 k|C"}, ReadingCase{kFunctionChannel, 0, 0, 0, "1.5 k|C"},
                      ReadingCase{-1, 0, 0, 0, "|C"}));

TEST_F(FormatReadingTextTest, CutsToTheBuffer) {
    gSetup.ChannelType[kInput] = 2;
    gSetup.function[kInput] = 0;
    gSetup.AnalysisMode = 0;
    char out[8] = "#######";
    // Size 5 holds four digits and the terminator, so |C is dropped. The # at index 5 lies past
    // that size and must survive.
    FormatReadingText(kInput, 1500.0, "|C", out, 5);
    EXPECT_STREQ(out, "1500");
    EXPECT_EQ(out[5], '#');
    gSetup.ChannelType[kInput] = 0;
    // Here 1.5 k|C is cut after three characters, as the fourth byte is the terminator.
    FormatReadingText(kInput, 1500.0, "|C", out, 4);
    EXPECT_STREQ(out, "1.5");
}

}  // namespace
