// The texts of one channel value: what the remote value query and the
// cursor read-outs show.
#include "acquisition/channel_value_texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "acquisition/frame_records.h"
#include "acquisition/sample_fifo.h"
#include "core/channel_scale.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "core/value_format.h"

namespace {

class ChannelValueTextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setup_ = gSetup;
        ResetSetupToDefaults();
        ApplySetup();
    }
    void TearDown() override {
        gRawFrame[kLogicWordIndex] = 0;
        gSetup = setup_;
    }
    static std::string Remote(uint8_t channel) {
        char text[kValueTextSize];
        memset(text, 'x', sizeof text);
        FormatChannelValueForRemote(channel, text);
        return text;
    }
    SetupRecord setup_;
};

// The logic word shows its inputs 1 to 12 only.
TEST_F(ChannelValueTextsTest, RemoteLogicWordShowsTwelveInputs) {
    gRawFrame[kLogicWordIndex] = 0xF123;
    char expected[kValueTextSize];
    FormatHexValue(expected, kLogicWordChannel, 0x123);
    EXPECT_EQ(Remote(kLogicWordChannel), expected);
    EXPECT_NE(Remote(kLogicWordChannel).find("0x123"), std::string::npos);
}

// A channel shows its slow-pass value, not the latest raw frame.
TEST_F(ChannelValueTextsTest, RemoteChannelShowsItsSlowPassValue) {
    gChannelValues[0] = 49152;
    gRawFrame[0] = 16384;
    char slow[kValueTextSize];
    char frame[kValueTextSize];
    FormatRawAsRange(slow, 0, 49152);
    FormatRawAsRange(frame, 0, 16384);
    ASSERT_STRNE(slow, frame);
    EXPECT_EQ(Remote(0), slow);
    EXPECT_EQ(Remote(250), "") << "no channel past the logic word";
}

TEST_F(ChannelValueTextsTest, RawValueMarksTheRangeEnds) {
    struct Case {
        uint8_t channel;
        uint16_t raw;
        uint8_t calibrated;
        char mark;
    };
    const Case cases[] = {
        {0, 0, 0, '<'}, {0, 65535, 0, '>'}, {0, 32768, 0, '='}, {0, 32768, 1, '='}, {210, 65535, 1, '>'}, {210, 0, 0, '<'},
    };
    for (const Case& c : cases) {
        char text[kValueTextSize];
        FormatRawChannelValue(text, c.channel, c.raw, c.calibrated);
        EXPECT_EQ(text[0], c.mark) << int(c.channel) << " " << c.raw;
        // Below 204 the word is first converted, with the recording's
        // factors when calibrated; function channels keep it.
        const uint16_t word = c.channel >= 204 ? c.raw : (c.calibrated ? RescaleRawValue(c.channel, c.raw, 1) : ToRaw16(c.channel, c.raw));
        char expected[kValueTextSize];
        FormatRawWithLimits(expected, c.channel, word, 1, 1);
        EXPECT_STREQ(text, expected);
    }
}

}  // namespace
