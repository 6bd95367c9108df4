/*
 * Checks the channels that are calculated from two other channels of the same frame. A test
 * defines a function channel in gSetup, puts source words into frame_, calls
 * ComputeFunctionChannels and looks at the word it leaves there, mostly after turning it back into
 * a physical value. Source words are read through their channel's range and the result is written
 * through the function channel's own range, so the ranges set in SetUp decide both the expected
 * numbers and the tolerance of about one word.
 */
#include "acquisition/function_channels.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/channel_scale.h"
#include "core/setup_record.h"

namespace {

// Function channels run from 204 to 243; word 244 of the frame, right behind them, is the logic
// word.
constexpr int kFirst = 204;

// Source A (channel 3) spans -10..10, source B (channel 150) 0..100 and the
// function channels -1000..1000, so a word of a function channel is worth
// 2000 / 65536 of its unit.
constexpr int kSourceA = 3;
constexpr int kSourceB = 150;
constexpr float kFunctionStep = 2000.0f / 65536.0f;

// Fixture with a cleared setup and frame, so copy mode and analysis mode are off unless a test
// sets them.
class FunctionChannels : public ::testing::Test {
protected:
    void SetUp() override {
        memset(&gSetup, 0, sizeof gSetup);
        memset(frame_, 0, sizeof frame_);
        SetRange(kSourceA, -10.0f, 10.0f);
        SetRange(kSourceB, 0.0f, 100.0f);
        for (int n = kFirst; n < kFirst + 40; ++n) SetRange(n, -1000.0f, 1000.0f);
        // 49152 is three quarters of 65536, so it lies at -10 + 0.75 * 20 = 5; 16384 is one
        // quarter, which is 25 on a range of 0..100.
        frame_[kSourceA] = 49152;  // 5.0
        frame_[kSourceB] = 16384;  // 25.0
    }

    static void SetRange(int channel, float bottom, float top) {
        gScaleBottom[channel] = bottom;
        gScaleTop[channel] = top;
    }

    static void Define(int k, uint8_t s1, uint8_t s2, uint8_t operation, float g1, float g2, float offset) {
        gSetup.func_chX[k] = s1;
        gSetup.func_chY[k] = s2;
        gSetup.func_operation[k] = operation;
        // Sources and operation are indexed by k, the coefficients by the full channel number: k =
        // 5 uses entry 209. The second gain goes to coeffFoncC and the offset to coeffFoncB.
        gSetup.coeffFoncA[kFirst + k] = g1;
        gSetup.coeffFoncC[kFirst + k] = g2;
        gSetup.coeffFoncB[kFirst + k] = offset;
    }

    float Physical(int channel) const { return RawToPhysical(frame_[channel], channel); }

    uint16_t frame_[kFunctionFrameWords];
};

TEST_F(FunctionChannels, EachOperationFollowsItsSources) {
    struct Case {
        uint8_t operation;
        float g1;
        float g2;
        float offset;
        float expected;  // from A = 5 and B = 25
        const char* what;
    };
    const Case cases[] = {
        {0, 2.0f, 0.5f, 0.0f, 22.5f, "add: 2A + 0.5B"},
        {1, 2.0f, 0.5f, 1.0f, -1.5f, "subtract: 2A - 0.5B + 1"},
        {2, 1.0f, 1.0f, 0.0f, 125.0f, "multiply: A x B"},
        {3, 1.0f, 1.0f, -0.1f, 0.1f, "divide: A / B - 0.1"},
        {7, 3.0f, 100.0f, 10.0f, 25.0f, "any other operation: 3A + 10"},
        {0, -100.0f, -10.0f, 0.0f, -750.0f, "negative gains"},
    };
    for (const Case& c : cases) {
        Define(0, kSourceA, kSourceB, c.operation, c.g1, c.g2, c.offset);
        ComputeFunctionChannels(frame_);
        // The result is stored as a whole word, so it can be off by up to one step, about 0.03.
        EXPECT_NEAR(Physical(kFirst), c.expected, kFunctionStep) << c.what;
    }
    // 16384 is a quarter of the way up -10..10, hence -5, and 2 * -5 + 0.5 * 25 = 2.5.
    frame_[kSourceA] = 16384;  // -5.0: the channel follows its source
    Define(0, kSourceA, kSourceB, 0, 2.0f, 0.5f, 0.0f);
    ComputeFunctionChannels(frame_);
    EXPECT_NEAR(Physical(kFirst), 2.5f, kFunctionStep);
}

// An infinite quotient goes to the top word and NaN to 0. The other two rows start from 5 / 25 =
// 0.2, which the offset carries beyond -1000 or 1000.
TEST_F(FunctionChannels, ResultsOutsideTheRangeAndUndefinedOnesAreClamped) {
    struct Case {
        uint16_t wordB;  // source B's word: 0 is a divisor of 0
        float g1;
        float offset;
        uint16_t word;
        const char* what;
    };
    const Case cases[] = {
        {0, 1.0f, 0.0f, 65535, "A / 0 is infinite"},
        {0, 0.0f, 0.0f, 0, "0 / 0 is not a number"},
        {16384, 1.0f, -2000.0f, 0, "below the range bottom"},
        {16384, 1.0f, 5000.0f, 65535, "above the range top"},
    };
    for (const Case& c : cases) {
        frame_[kSourceB] = c.wordB;
        Define(0, kSourceA, kSourceB, 3, c.g1, 1.0f, c.offset);
        ComputeFunctionChannels(frame_);
        EXPECT_EQ(frame_[kFirst], c.word) << c.what;
    }
}

// Channels are worked out in ascending order, so FA2 sees the new FA1. From the stale word 0, FA1
// would count as -1000 and FA2 would end at its range bottom.
TEST_F(FunctionChannels, ALowerFunctionChannelIsReadRecomputed) {
    Define(0, kSourceA, kSourceB, 0, 1.0f, 1.0f, 0.0f);     // FA1 = A + B = 30
    Define(1, kFirst, kSourceA, 2, 1.0f, 1.0f, 0.0f);       // FA2 = FA1 x A = 150
    frame_[kFirst] = 0;                                     // a stale word of FA1
    ComputeFunctionChannels(frame_);
    // FA1 can be off by one step, which the product with A = 5 turns into five; FA2's own rounding
    // adds the sixth.
    EXPECT_NEAR(Physical(kFirst + 1), 150.0f, 6 * kFunctionStep);
}

TEST_F(FunctionChannels, AnOwnValuePassesThroughUnchanged) {
    gSetup.FunctionCopyMode[5] = 1;
    // The definition would give 30, so a word that survives shows that copy mode takes precedence
    // over it.
    Define(5, kSourceA, kSourceB, 0, 1.0f, 1.0f, 0.0f);
    for (const uint16_t word : {uint16_t{0}, uint16_t{12345}, uint16_t{40000}, uint16_t{65535}}) {
        frame_[kFirst + 5] = word;
        ComputeFunctionChannels(frame_);
        // One word of tolerance leaves room for a trip through the physical value and back.
        EXPECT_NEAR(frame_[kFirst + 5], word, 1);
    }
}

TEST_F(FunctionChannels, SourcesOutsideTheChannelsCountAsZero) {
    Define(0, 244, 255, 0, 1.0f, 1.0f, 7.0f);  // the logic word, and no channel at all
    // A full-scale word makes it visible if 244 were read as a source; only the offset of 7 may
    // remain.
    frame_[244] = 0xFFFF;
    ComputeFunctionChannels(frame_);
    EXPECT_NEAR(Physical(kFirst), 7.0f, kFunctionStep);
}

TEST_F(FunctionChannels, AnalysisModeLeavesTheFrameUntouched) {
    gSetup.AnalysisMode = 1;
    Define(0, kSourceA, kSourceB, 0, 1.0f, 1.0f, 0.0f);
    // The definition is valid and would replace this marker if analysis mode did not stop the
    // calculation.
    frame_[kFirst] = 777;
    ComputeFunctionChannels(frame_);
    EXPECT_EQ(frame_[kFirst], 777);
}

}  // namespace
