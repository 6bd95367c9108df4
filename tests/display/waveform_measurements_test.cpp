// Waveform measurements over a screenful of the trace ring, and the
// read-out rows formatted from them.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>

#include "acquisition/acq_descriptor.h"
#include "acquisition/run_control.h"
#include "acquisition/trace_ring.h"
#include "core/channel_scale.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/unit_texts.h"
#include "display/readout_rows.h"
#include "display/trace_cursors.h"
#include "display/waveform_measurements.h"

namespace {

// Tests fill kRows - 1 rows, which leaves the write index at 999 on a ring that has not wrapped.
constexpr int kRows = 1000;

// Tests put codes into channel 0 of the trace ring, run a computation and read the shared levels,
// results or texts. Those globals keep their values between calls, so each expectation belongs to
// the latest Measure or Row before it.
class Waveform : public ::testing::Test {
protected:
    void SetUp() override {
        setup_ = gSetup;
        state_ = gSavedState;
        memset(&gSetup, 0, sizeof gSetup);
        memset(&gSavedState, 0, sizeof gSavedState);
        gSavedState.Language = 0;
        memset(gTraceRing, 0, sizeof gTraceRing);
        gTraceRingWrapped = 0;
        gTraceRingWriteIndex = 0;
        gSamplePeriodUs = 1000.0f;   // 1 ms a row
        gTimeCursorColumns[0] = gTimeCursorColumns[1] = 0;
        gMemoryViewOn = 0;
        gTraceHold = 0;
        // A 0..10 V scale on which a raw code reads as its own display code.
        scale_ = {gScaleBottom[0], gScaleTop[0], gCodeScale[0], gCodeOffset[0]};
        gScaleBottom[0] = 0.0f;
        gScaleTop[0] = 10.0f;
        // One code is 10/65536 V, so code 50000 stands for about 7.63 V. The expected RMS values
        // below are worked out with this factor.
        gCodeScale[0] = 10.0f / 65536.0f;
        gCodeOffset[0] = 0.0f;
    }
    void TearDown() override {
        gScaleBottom[0] = scale_[0];
        gScaleTop[0] = scale_[1];
        gCodeScale[0] = scale_[2];
        gCodeOffset[0] = scale_[3];
        gSetup = setup_;
        gSavedState = state_;
        gTraceRingWriteIndex = 0;
        gTraceRingWrapped = 0;
        gMemoryViewOn = 0;
    }
    // Rows [0, count) of channel 0 from f(row); the ring unwrapped.
    static void Fill(int count, const std::function<uint16_t(int)>& f) {
        for (int row = 0; row < count; ++row) gTraceRing[row][0] = f(row);
        // The write index is one past the last filled row. It tells the measurements how much of
        // the unwrapped ring holds samples, so it must follow the data.
        gTraceRingWriteIndex = static_cast<uint16_t>(count);
    }
    // Sets up a single read-out row for channel 0 and computes it without formatting any text. The
    // kind decides which results are filled.
    static void Measure(uint8_t kind, uint8_t betweenCursors = 0) {
        gSetup.ReadoutCount = 1;
        gSetup.ReadoutRows[0] = {0, kind};
        ComputeReadoutStatistic(0, betweenCursors);
    }
    // Computes and formats in one call, and checks that the returned text is also the one kept in
    // the shared table for row 0.
    static std::string Row(uint8_t kind, std::string* title = nullptr) {
        gSetup.ReadoutCount = 1;
        gSetup.ReadoutRows[0] = {0, kind};
        char t[64] = {};
        char v[kReadoutValueTextSize] = {};
        ComputeAndFormatReadoutRow(0, 0, t, sizeof t, v, sizeof v);
        if (title) *title = t;
        EXPECT_STREQ(gReadoutValueTexts[0], v);
        return v;
    }

private:
    std::array<float, 4> scale_{};
    SetupRecord setup_;
    SavedState state_;
};

// The wave starts low: rows 0 to 49 are 10000 and rows 50 to 99 are 50000. The first rise is
// therefore at row 50, and row 70 is high.
uint16_t Square(int row) { return (row / 50) % 2 == 0 ? 10000 : 50000; }   // 100 ms period at 1 ms a row

// Histogram bins are 128 codes wide. Code 10000 falls in bin 78, which starts at 9984, and the
// base is 31 above that start: 10015. Code 50000 falls in bin 390, whose start, 49920, is the top.
// Middle, 10 % and 90 % levels come from these two with fractions dropped: 10015 + 3990.5 gives
// 14005. Maximum and minimum stay the raw codes.
TEST_F(Waveform, ASquareWaveGivesTheLevelsOfItsHistogram) {
    Fill(kRows - 1, Square);
    Measure(0);
    const WaveformLevels& l = gWaveformLevels;
    EXPECT_EQ(l.base, 10015);
    EXPECT_EQ(l.top, 49920);
    EXPECT_EQ(l.middle, 29967);
    EXPECT_EQ(l.level10, 14005);
    EXPECT_EQ(l.level90, 45929);
    EXPECT_EQ(l.maximum, 50000);
    EXPECT_EQ(l.minimum, 10000);
}

// Rises are 100 rows apart, which is 0.1 s at 1 ms a row, and each half lasts 50 rows. Times are
// in seconds and duty cycles in percent. A single computation of kind 12 must leave both widths
// and both duty cycles valid.
TEST_F(Waveform, ASquareWaveGivesItsPeriodWidthsAndDutyCycles) {
    Fill(kRows - 1, Square);
    Measure(9);
    EXPECT_NEAR(gWaveformResults.period, 0.100, 1e-6);
    Measure(12);
    EXPECT_NEAR(gWaveformResults.widthPositive, 0.050, 1e-6);
    EXPECT_NEAR(gWaveformResults.dutyPositive, 50.0, 1e-4);
    EXPECT_NEAR(gWaveformResults.widthNegative, 0.050, 1e-6);
    EXPECT_NEAR(gWaveformResults.dutyNegative, 50.0, 1e-4);
}

// The marks for a missing result differ: period and overshoot read 0, while widths and duty cycles
// read -1. A flat trace at 20000 has both levels on the code itself and not on the edge of a bin.
TEST_F(Waveform, AFlatTraceHasNoCrossingsNoPeriodAndNoOvershoot) {
    Fill(kRows - 1, [](int) { return uint16_t{20000}; });
    Measure(6);
    EXPECT_EQ(gWaveformLevels.top, 20000);
    EXPECT_EQ(gWaveformLevels.base, 20000);
    EXPECT_EQ(gWaveformResults.overshootPositive, 0.0f);
    Measure(8);
    EXPECT_EQ(gWaveformResults.period, 0.0f);
    EXPECT_EQ(gRisingCount, 0);
    Measure(12);
    EXPECT_EQ(gWaveformResults.widthPositive, -1.0f);
    EXPECT_EQ(gWaveformResults.dutyNegative, -1.0f);
}

// Code 100 lies in bin 0, so the base is that bin's start plus 31, while the top is the code
// itself. The flat trace at 20000 gives the same value for both.
TEST_F(Waveform, AFlatTraceBelowCode128FindsItsBaseInBinZero) {
    Fill(kRows - 1, [](int) { return uint16_t{100}; });
    Measure(3);
    EXPECT_EQ(gWaveformLevels.base, 31);
    EXPECT_EQ(gWaveformLevels.top, 100);
}

// The only rise is at row 500. A period needs two rises, and a positive width needs a fall after
// the rise, so neither can be given.
TEST_F(Waveform, OneRisingCrossingGivesNoPeriodAndAWidthOnlyWithItsFall) {
    Fill(kRows - 1, [](int row) { return row < 500 ? uint16_t{10000} : uint16_t{50000}; });
    Measure(8);
    EXPECT_EQ(gWaveformResults.period, 0.0f);
    Measure(12);
    EXPECT_EQ(gWaveformResults.widthPositive, -1.0f) << "no falling crossing after it";
    EXPECT_EQ(gWaveformResults.dutyPositive, -1.0f);
}

TEST_F(Waveform, AnOvershootWithinThirtyOneCodesCountsAsNone) {
    // The common high code, 49920, is the first of its bin, so the top equals it exactly. One row
    // in each high half goes higher: 49951 is 31 above and counts as none, while 54000 is 4080
    // above a swing of 39905, about 10.2 %.
    Fill(kRows - 1, [](int row) { return Square(row) == 50000 ? uint16_t(row % 50 == 0 ? 49951 : 49920) : uint16_t{10000}; });
    Measure(6);
    EXPECT_EQ(gWaveformResults.overshootPositive, 0.0f);
    Fill(kRows - 1, [](int row) { return Square(row) == 50000 ? uint16_t(row % 50 == 0 ? 54000 : 49920) : uint16_t{10000}; });
    Measure(6);
    EXPECT_NEAR(gWaveformResults.overshootPositive, 100.0 * (54000 - 49920) / (49920 - 10015), 1e-3);
}

// With both cursors on one column there are no samples for the extremes, which keep their starting
// values of 0 and 65535, and mean and deviation report -1. RMS still takes the sample under the
// cursor, about 7.63 V.
TEST_F(Waveform, CursorsOnOneColumnLeaveAnEmptyWindowButOneRmsSample) {
    Fill(kRows - 1, Square);
    gTimeCursorColumns[0] = gTimeCursorColumns[1] = 70;
    Measure(0, 1);
    EXPECT_EQ(gWaveformLevels.maximum, 0);
    EXPECT_EQ(gWaveformLevels.minimum, 65535);
    Measure(16, 1);
    EXPECT_EQ(gWaveformResults.mean, -1.0f);
    Measure(18, 1);
    EXPECT_EQ(gWaveformResults.stdDeviation, -1.0f);
    Measure(17, 1);
    EXPECT_NEAR(gWaveformResults.rms, 50000 * 10.0 / 65536, 1e-3) << "row 70 is high";
}

TEST_F(Waveform, AWrappedRingWithItsIndexAtTheLastRowCopiesFromRowZero) {
    // Each row holds its own number plus one, so a copied value tells which row it came from and
    // cannot be mistaken for a cleared 0.
    for (int row = 0; row < kRows; ++row) gTraceRing[row][0] = static_cast<uint16_t>(row + 1);
    gTraceRingWrapped = 1;
    gTraceRingWriteIndex = kRows - 1;
    CollectTraceSamples(0);
    EXPECT_EQ(gMeasureBuffer[0], 1);
    EXPECT_EQ(gMeasureBuffer[kRows - 2], kRows - 1);
    EXPECT_EQ(gTraceRingWriteIndex.load(), kRows - 1) << "the ring's own index is left alone";
    gTraceRingWriteIndex = 2000;   // past the screen: the copy clamps its own
    CollectTraceSamples(0);
    EXPECT_EQ(gTraceRingWriteIndex.load(), 2000);
    EXPECT_EQ(gMeasureBuffer[0], 1);
}

// Averaged over 1000 rows, the 100 samples would give a mean of 3000 and not 30000. The mean is
// kept in codes, whereas RMS is in the channel's unit, here about 4.58 V.
TEST_F(Waveform, TheScreenStatisticsTakeOnlyTheRowsTheRingHolds) {
    Fill(100, [](int) { return uint16_t{30000}; });
    Measure(16);
    EXPECT_FLOAT_EQ(gWaveformResults.mean, 30000.0f) << "the cleared rows stay out of the mean";
    Measure(17);
    EXPECT_NEAR(gWaveformResults.rms, 30000 * 10.0 / 65536, 1e-3);
    Measure(18);
    EXPECT_NEAR(gWaveformResults.stdDeviation, 0.0, 1e-6);
}

// The buffer and its window are set by hand and the level computation is called directly, so no
// ring copy overwrites them. In analysis mode, 0xFE0C is read as -500. Shifted right by 7 it would
// give a negative bin, so it must be counted in bin 0, while the minimum keeps the true value.
TEST_F(Waveform, ANegativeSignedSampleFallsIntoBinZero) {
    gSetup.AnalysisMode = 1;
    gMeasureSigned = 0;
    gMeasureStart = 0;
    gMeasureEnd = 2;
    gMeasureBetweenCursors = 0;
    gMeasureBuffer[0] = static_cast<uint16_t>(-500);
    gMeasureBuffer[1] = 1000;
    ComputeTopBaseLevels();
    EXPECT_EQ(gLevelHistogram[0], 1);
    EXPECT_EQ(gLevelHistogram[1000 >> 7], 1);
    EXPECT_EQ(gWaveformLevels.minimum, -500);
}

struct TextCase {
    const char* what;
    uint8_t kind;
    std::function<void()> results;   // set after the computation
    const char* value;
};

TEST_F(Waveform, ValueTextsOfTheEdgeCases) {
    Fill(kRows - 1, Square);
    // A period of 12 s means 0.083 Hz, below the lowest frequency shown. A rise time of 0 is a
    // real value and is printed, whereas -1 means none. The padding blanks are part of the
    // expected texts.
    const TextCase cases[] = {
        {"a period of 12 s", 8, [] { gWaveformResults.period = 12.0f; }, "< 0.1 Hz"},
        {"no period", 8, [] { gWaveformResults.period = 0.0f; }, "  ----  "},
        {"a duty cycle above 100 %", 14, [] { gWaveformResults.dutyPositive = 100.5f; }, "  ----  "},
        {"a negative duty cycle", 15, [] { gWaveformResults.dutyNegative = -3.0f; }, "  ----  "},
        {"a duty cycle", 14, [] { gWaveformResults.dutyPositive = 25.0f; }, " 25.00 %"},
        {"a rise time of 0", 10, [] { gWaveformResults.riseTime = 0.0f; }, " 0.00"},
        {"no rise", 10, [] { gWaveformResults.riseTime = -1.0f; }, "  ----  "},
        {"a negative overshoot", 6, [] { gWaveformResults.overshootPositive = -1.0f; }, "  ----  "},
    };
    for (const TextCase& c : cases) {
        gSetup.ReadoutRows[0] = {0, c.kind};
        // The computation runs first because it would overwrite the result set by the case. The
        // formatting below then works on that result without computing again.
        ComputeReadoutStatistic(0, 0);
        c.results();
        char title[64];
        char value[kReadoutValueTextSize];
        FormatReadoutRow(title, sizeof title, value, sizeof value, 0);
        EXPECT_STREQ(value, c.value) << c.what;
        EXPECT_STREQ(gReadoutValueTexts[0], c.value) << c.what;
    }
}

// Ten seconds is exactly 0.1 Hz, the edge of the "< 0.1 Hz" text. Only the unit and the absence of
// dashes are checked, so the digits are left open.
TEST_F(Waveform, APeriodOfTenSecondsStillGivesAFrequency) {
    gSetup.ReadoutRows[0] = {0, 8};
    gWaveformResults.period = 10.0f;
    char title[64];
    char value[kReadoutValueTextSize];
    FormatReadoutRow(title, sizeof title, value, sizeof value, 0);
    EXPECT_NE(std::string(value).find("Hz"), std::string::npos) << value;
    EXPECT_EQ(std::string(value).find("----"), std::string::npos) << value;
}

// Language 0 gives the French titles and 1 the English ones. A1 is channel 0 in these titles.
TEST_F(Waveform, TitlesNameTheChannelAndTheKindInTheLanguage) {
    Fill(kRows - 1, Square);
    std::string title;
    Row(2, &title);
    EXPECT_EQ(title, "A1:Pic_Pic");
    gSavedState.Language = 1;
    Row(2, &title);
    EXPECT_EQ(title, "A1:Pk_Pk");
    Row(18, &title);
    EXPECT_EQ(title, "A1:Std dev") << "the standard deviation has a short title";
    Row(40, &title);
    EXPECT_EQ(title, "A1:RMS") << "kinds past 18 are RMS";
}

TEST_F(Waveform, AStoredRunWithoutSamplePeriodHidesTheTimeReadouts) {
    Fill(kRows - 1, Square);
    gMemoryViewOn = 1;
    gAcquisitionState = 0;
    memset(&gAcqDescriptor, 0, sizeof gAcqDescriptor);
    gAcqDescriptor.RecordedChannels.Words[0] = 1;   // A1 recorded
    gAcqDescriptor.SamplePeriodUs = 0.0f;
    // Besides the time and frequency kinds, RMS (17) is hidden too when the period is 0. The
    // levels and the mean (16) do not depend on it and keep their values.
    for (uint8_t kind : {8, 9, 10, 11, 12, 13, 14, 15, 17}) EXPECT_EQ(Row(kind), "  ----  ") << int(kind);
    for (uint8_t kind : {0, 1, 2, 3, 4, 5, 16}) EXPECT_NE(Row(kind), "  ----  ") << int(kind);
    gAcqDescriptor.RecordedChannels.Words[0] = 0;
    // The literal is split because a hex escape takes every hex digit that follows it, and the
    // last letter, e, is one.
    EXPECT_EQ(Row(0), "Non sauv\xE9" "e") << "a channel the run did not record";
}

// When the displayed value falls as the code rises, the largest code carries the smallest value.
// The Min row must then show code 50000 and the Max row code 10000.
TEST_F(Waveform, ADecreasingScalingSwapsMinimumAndMaximum) {
    Fill(kRows - 1, Square);
    gSetup.function[0] = 2;        // aX + b with a = -1: the display runs -10..0 V
    gSetup.coeffFoncA[0] = -1.0f;
    gScaleBottom[0] = -10.0f;
    gScaleTop[0] = 0.0f;
    ASSERT_TRUE(IsChannelScaleInverted(0));
    char atMaximum[kValueTextSize];
    char atMinimum[kValueTextSize];
    FormatReadoutValue(atMaximum, 0, 50000, 0);
    FormatReadoutValue(atMinimum, 0, 10000, 0);
    // If both codes gave the same text, the two checks below would pass without any swap.
    ASSERT_STRNE(atMaximum, atMinimum);
    EXPECT_EQ(Row(0), atMaximum) << "Min shows the maximum code's value";
    EXPECT_EQ(Row(1), atMinimum);
    // Law 1 takes its slope from two pairs of coefficients. Here it is (0 - 1) / (1 - 0) = -1, so
    // the scale is inverted. Setting B to 0 makes the divisor 0, which must count as not inverted.
    gSetup.function[0] = 1;
    gSetup.coeffFoncA[0] = 0.0f;
    gSetup.coeffFoncB[0] = 1.0f;
    gSetup.coeffFoncC[0] = 0.0f;
    gSetup.coeffFoncD[0] = 1.0f;
    EXPECT_TRUE(IsChannelScaleInverted(0)) << "(c3 - c4) / (c2 - c1) < 0";
    gSetup.coeffFoncB[0] = 0.0f;
    EXPECT_FALSE(IsChannelScaleInverted(0)) << "no span, no inversion";
    gSetup.function[0] = 0;
    gSetup.coeffFoncA[0] = -1.0f;
    EXPECT_FALSE(IsChannelScaleInverted(0)) << "law 0 never";
}

// Index 5 is the first past the table's last row, 4. The marker in row 4 shows that such an index
// is ignored and not clamped to the last row.
TEST_F(Waveform, ARowPastFourWritesNothing) {
    strcpy(gReadoutValueTexts[4], "kept");
    char title[64] = "untouched";
    char value[kReadoutValueTextSize] = "untouched";
    FormatReadoutRow(title, sizeof title, value, sizeof value, 5);
    EXPECT_STREQ(title, "untouched");
    EXPECT_STREQ(value, "untouched");
    EXPECT_STREQ(gReadoutValueTexts[4], "kept");
}

// Keywords do not follow the language: in language 0, kind 2 has the title Pic_Pic but the keyword
// PK_PK. An unknown keyword gives -1, since 0 is itself a kind.
TEST_F(Waveform, KeywordsOfTheKinds) {
    EXPECT_STREQ(ReadoutKindKeyword(2), "PK_PK");
    EXPECT_STREQ(ReadoutKindKeyword(25), "RMS");
    EXPECT_EQ(ReadoutKindOfKeyword("STD_DEV"), 18);
    EXPECT_EQ(ReadoutKindOfKeyword("NOPE"), -1);
}

}  // namespace
