#include "acquisition/learned_waveform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <functional>

#include "acquisition/acq_memory.h"
#include "acquisition/acquisition_states.h"
#include "acquisition/frame_chain.h"
#include "acquisition/run_control.h"
#include "acquisition/sample_fifo.h"
#include "acquisition/trigger_conditions.h"
#include "core/melody_request.h"
#include "core/setup_record.h"

namespace {

constexpr int kCh = 7;
constexpr uint8_t kHigh = 0xC0;
constexpr uint8_t kLow = 0x40;

uint8_t Square(int f, int period) { return f % period < period / 2 ? kLow : kHigh; }

// A memory run waiting for its glitch trigger on channel 7.
class LearnedWaveform : public ::testing::Test {
protected:
    void SetUp() override {
        memset(&gSetup, 0, sizeof gSetup);
        memset(gRawFrame, 0, sizeof gRawFrame);
        AllocateAcqStatusRecord();
        gSetup.AcquisitionModeOn = 1;
        gSetup.StartTriggerKind = 1;
        gSetup.StartCondition.ChannelMode = 2;
        gSetup.StartCondition.Channel = kCh;
        gAcquisitionState = kAcqRunning;
        gMelodyRequest = 0;
        ResetLearnedWaveform();
    }
    void TearDown() override { gAcquisitionState = kAcqIdle; }

    static bool Fired() { return gAcquisitionState == kAcqPostTrigger; }

    // Feeds frames of a signal (high byte per frame) until it fires; returns
    // the frame that fired, or -1. The signal sees the frame number and the
    // test's position in its period before the frame.
    static int Feed(int frames, const std::function<uint8_t(int)>& signal) {
        for (int f = 0; f < frames; ++f) {
            gRawFrame[kCh] = static_cast<uint16_t>(signal(f) << 8 | 0x55);
            StepLearnedWaveform();
            if (Fired()) return f;
        }
        return -1;
    }

};

TEST_F(LearnedWaveform, ArmsOnlyForAGlitchStartCondition) {
    EXPECT_EQ(gLearnState, kLearnLearning);
    EXPECT_EQ(gLearnChannel, kCh);
    gSetup.StartCondition.ChannelMode = 0;
    ResetLearnedWaveform();
    EXPECT_EQ(gLearnState, kLearnOff);
    gSetup.StartCondition.ChannelMode = 2;
    gSetup.StartTriggerKind = 2;
    ResetLearnedWaveform();
    EXPECT_EQ(gLearnState, kLearnOff);
}

TEST_F(LearnedWaveform, SquareWaveIsLearnedAtItsSecondUpwardCrossing) {
    // Low for frames 0..49, high from 50: crossings at frames 50 and 150.
    EXPECT_EQ(Feed(150, [](int f) { return Square(f, 100); }), -1);
    EXPECT_EQ(gLearnState, kLearnLearning);
    EXPECT_EQ(Feed(1, [](int) { return kHigh; }), -1);
    EXPECT_EQ(gLearnState, kLearnComparing);
    EXPECT_EQ(gLearnPeriod, 101);  // the crossing frames at both ends
    EXPECT_EQ(gLearnedWave[0], kHigh);
    EXPECT_EQ(gLearnedWave[49], kHigh);
    EXPECT_EQ(gLearnedWave[50], kLow);
}

// One deviation of 11 at a position of the period, injected in the period
// numbered `period` after learning; -1 when nothing fires within 20 periods.
int PeriodOfFiring(int position, int deviation, std::initializer_list<int> periods) {
    int injectedAt = -1;
    int fired = -1;
    for (int f = 0; f < 100 * 20 + 151 && fired < 0; ++f) {
        uint8_t v = Square(f, 100);
        const bool inject = gLearnState == kLearnComparing && gLearnIndex == position &&
                            std::find(periods.begin(), periods.end(), gLearnPeriods) != periods.end();
        if (inject) {
            v = static_cast<uint8_t>(v - deviation);
            injectedAt = gLearnPeriods;
        }
        gRawFrame[kCh] = static_cast<uint16_t>(v << 8);
        StepLearnedWaveform();
        if (gAcquisitionState == kAcqPostTrigger) fired = injectedAt;
    }
    return fired;
}

struct DeviationCase {
    const char* what;
    int position;
    int deviation;
    int periodFired;  // the comparison count at the firing, -1 never
};
void PrintTo(const DeviationCase& c, std::ostream* os) { *os << c.what; }

class Deviations : public LearnedWaveform, public ::testing::WithParamInterface<DeviationCase> {};

TEST_P(Deviations, FireOutsideTheTolerance) {
    const DeviationCase& c = GetParam();
    // Periods 5 and 10 rewrite the reference: no deviation is shown to them.
    EXPECT_EQ(PeriodOfFiring(c.position, c.deviation, {0, 3, 8, 9, 11}), c.periodFired) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, Deviations,
                         ::testing::Values(DeviationCase{"mid half period, 11 off", 25, 11, 11},
                                           DeviationCase{"mid half period, 10 off", 25, 10, -1},
                                           DeviationCase{"first eighth, 11 off", 5, 11, -1},
                                           DeviationCase{"first eighth, 21 off", 5, 21, 11},
                                           DeviationCase{"last eighth, 11 off", 45, 11, -1},
                                           DeviationCase{"mid low half, 11 off", 75, 11, 11}));

TEST_F(LearnedWaveform, FiringRestartsLearningAndTriggersTheRun) {
    ASSERT_EQ(PeriodOfFiring(25, 40, {11}), 11);
    EXPECT_EQ(gMelodyRequest, 2);
    EXPECT_EQ(gLearnState, kLearnLearning);
    EXPECT_EQ(gLearnStep, 1);
}

TEST_F(LearnedWaveform, SignalStuckAboveTheMiddleFires) {
    ASSERT_EQ(Feed(151, [](int f) { return Square(f, 100); }), -1);
    ASSERT_EQ(gLearnState, kLearnComparing);
    // After the crossing at frame 150 the position starts at 1; it passes 165
    // at the 165th frame that follows without a crossing.
    EXPECT_EQ(Feed(400, [](int) { return kHigh; }), 164);
}

TEST_F(LearnedWaveform, NoUpwardCrossingFailsAfter400Frames) {
    EXPECT_EQ(Feed(399, [](int) { return kLow; }), -1);
    EXPECT_EQ(gLearnState, kLearnLearning);
    EXPECT_EQ(Feed(1, [](int) { return kLow; }), -1);
    EXPECT_EQ(gLearnState, kLearnFailed);
    EXPECT_EQ(Feed(1000, [](int f) { return Square(f, 100); }), -1);
}

TEST_F(LearnedWaveform, ShortPeriodIsRecordedAs166) {
    EXPECT_EQ(Feed(61, [](int f) { return Square(f, 40); }), -1);
    EXPECT_EQ(gLearnState, kLearnComparing);
    EXPECT_EQ(gLearnPeriod, 166);
}

TEST_F(LearnedWaveform, IdleRunStopsTheTest) {
    gAcquisitionState = kAcqIdle;
    StepLearnedWaveform();
    EXPECT_EQ(gLearnState, kLearnOff);
}

}  // namespace
