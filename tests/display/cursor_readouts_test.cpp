// Cursor read-outs over the trace ring and a stored run: the time lines,
// per-channel cells and their differences, the logic states, the level
// texts; every point outside the samples leaves its cells empty.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "acquisition/acq_descriptor.h"
#include "acquisition/acq_memory.h"
#include "acquisition/run_control.h"
#include "acquisition/trace_ring.h"
#include "core/channel_print_format.h"
#include "core/channel_scale.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "display/cursor_readouts.h"
#include "display/display_pages.h"
#include "display/ft_page_state.h"
#include "display/print_labels.h"
#include "display/trace_cursors.h"
#include "display/trace_zoom.h"

namespace {

// Sets the raw samples, scales, cursor positions and view settings as globals, calls the read-out
// code, then compares the text cells and print labels it leaves in other globals. Live tests take
// their samples from the trace ring, where one row holds a word per channel and the logic states
// in word 244. Memory-view tests place the cursors in a stored run through the acquisition limits
// and the review window. The fixture sets a common starting state before each of its tests, so a
// test writes the samples and the settings it changes. The paper tests check which label entry
// each line lands in, and at what position.
constexpr int kA = 0;  // channel A1
constexpr int kB = 1;  // channel A2, shown but not recorded

// Raw r stands for r / 1024 V, exactly in floats.
void MilliVoltChannel(int c) {
    // The band runs from 0 to 64 V and the code scale is 1/1024, so the full 16-bit range fits it:
    // raw 65536 / 1024 = 64.00 at the top and raw 1536 gives 1.5.
    gSetup.ChannelType[c] = 0;
    gScaleBottom[c] = 0.0f;
    gScaleTop[c] = 64.0f;
    gScaleExponent[c] = 0;
    gScaleDecimals[c] = 3;
    gNumberFormat[c] = 0;
    gCodeScale[c] = 1.0f / 1024;
    gCodeOffset[c] = 0.0f;
}

class Readouts : public ::testing::Test {
protected:
    // These globals outlive a test, so what the cases share is written again here. Positions are
    // thousandths of the trace: with 1000 columns, position 100 is column 100.
    void SetUp() override {
        memset(&gSetup, 0, sizeof(gSetup));
        memset(&gAcqDescriptor, 0, sizeof(gAcqDescriptor));
        gSavedState.Language = 1;
        MilliVoltChannel(kA);
        MilliVoltChannel(kB);
        ChannelSetAdd(&gSetup.DisplayedChannels, kA);
        ChannelSetAdd(&gSetup.DisplayedChannels, kB);
        // Both channels are displayed but just A1 is in the recorded set, which is why A2 later
        // shows "_" instead of a number.
        gAcqDescriptor.RecordedChannels.Words[0] = 1u << kA;
        gSetup.LogicChannelCount = 4;
        gMemoryViewOn = 0;
        gTraceLength = 1000;
        // With the write index at 999 the 1000-row ring counts as full, so a cursor's column is
        // also its row: position 100 reads row 100.
        gTraceRingWriteIndex = 999;
        memset(gTraceRing, 0, sizeof(gTraceRing));
        gCursorPositions[0] = 100;
        gCursorPositions[1] = 200;
        gActiveCursor = 0;
        gFtTraceWidth = 1000.0f;
        // Microseconds per column: cursors at 100 and 200 lie 100 x 10 = 1000 us apart, giving the
        // 1.000 ms and 1.000 KHz expected below.
        gTimePerColumn = 10.0f;
        gReviewWindowStart = 0;
        gReviewWindowLength = 1e9;
        gReviewScale = 1e9;
        gTraceViewWidth = 1000;
        gReadSource = 0;
    }
};

TEST_F(Readouts, TimesValuesDifferencesAndLogicFromTheTraceRing) {
    // 1536 / 1024 = 1.5 at T1 and 1024 / 1024 = 1.0 at T2. The difference is T1 minus T2, hence
    // +0.500.
    gTraceRing[100][kA] = 1536;
    gTraceRing[200][kA] = 1024;
    // Word 244 of the row carries the logic inputs as bits. LogicChannelCount is 4, so four
    // characters come out, and 0b0101 read from bit 0 upward is "1010".
    gTraceRing[100][244] = 0b0101;
    ComputeCursorReadouts();
    EXPECT_STREQ(gCursorT1Text, "  T1");
    EXPECT_STREQ(gCursorT2Text, "  T2");
    EXPECT_STREQ(gCursorDeltaText, " T=1.000ms Fr= 1.000 KHz   ");
    EXPECT_EQ(gTimeCursorColumns[0], 100);
    EXPECT_EQ(gTimeCursorColumns[1], 200);
    // Seven characters from the label's third, blanks kept.
    EXPECT_STREQ(gCursorT1Values[kA], " 1.5000");
    EXPECT_STREQ(gCursorT2Values[kA], " 1.0000");
    EXPECT_STREQ(gCursorDiffTexts[kA], "+0.500");
    // rfind with position 0 can match just at the start, so this is a prefix test and leaves the
    // rest of the name cell open.
    EXPECT_EQ(std::string(gCursorNameTexts[kA]).rfind("A1[", 0), 0u) << gCursorNameTexts[kA];
    EXPECT_STREQ(gCursorLogicText, "1010") << "lowest bit first, active cursor T1";
    // Not recorded, not a function channel: no value.
    EXPECT_STREQ(gCursorT1Values[kB], "_");
    EXPECT_STREQ(gCursorDiffTexts[5], "_");
}

TEST_F(Readouts, APointBeforeTheFirstTracedSampleLeavesItsCellsEmpty) {
    // The row for T1 comes out as -600, before the first sample, while T2 lands on row 200. One
    // cursor being outside must not blank the other's cell.
    gTraceRingWriteIndex = 300;  // 300 samples: T1 at 100 reads row 100 - 1000 + 300
    gCursorPositions[1] = 900;   // row 900 - 1000 + 300 = 200
    gTraceRing[200][kA] = 2048;
    gActiveCursor = 0;
    ComputeCursorReadouts();
    EXPECT_STREQ(gCursorT1Values[kA], "");
    EXPECT_STREQ(gCursorT2Values[kA], " 2.0000");
    EXPECT_STREQ(gCursorDiffTexts[kA], "-2.000") << "0 in place of the missing T1 value";
    EXPECT_STREQ(gCursorLogicText, "") << "the active cursor's row is no row";
}

TEST_F(Readouts, TheLastThousandthReadsTheLastRow) {
    // Position 1000 of a 1000-column trace would be column 1000, one past the last row, so it is
    // held at 999.
    gCursorPositions[0] = 1000;
    gTraceRing[999][kA] = 512;
    ComputeCursorReadouts();
    EXPECT_EQ(gTimeCursorColumns[0], 999);
    EXPECT_STREQ(gCursorT1Values[kA], " 0.5000");
}

TEST_F(Readouts, StoredPositionsAreSixtyFourBit) {
    // A run of 3e9 words, past what 32 bits hold: the last sample is inside
    // the block, one further is not.
    gMemoryViewOn = 1;
    // The samples are now addressed by position in the stored block instead of by ring row, so the
    // acquisition limits set below decide what exists.
    gReadoutFromStore = 1;
    gReadSource = 0;
    gAcqDescriptor.MemoryState = 0;
    gAcqStartPosition = 0;
    // 3000000000 is above 2147483647, so a position kept in a signed 32-bit integer would turn
    // negative and miss the block.
    gAcqSampleCount = 3000000000ull;
    gAcqDescriptor.EndPosition = 3000000000ull;
    gAcqEndPosition = 3000000000ull;
    // The cursor stands at the very end of the window, and window length equals review scale, so
    // it points at the end of the whole run.
    gCursorPositions[0] = 1000;
    int16_t entry = 0;
    uint8_t column = 0;
    ClearPrintLabels();
    const ChannelSet labelled = ReadChannelValuesAtCursor(1, &entry, &column);
    EXPECT_TRUE(ChannelSetHasBit(labelled, kA));
    // The entry index is passed in and moved on by 244, one place per channel, whether or not a
    // channel got a label. That keeps the places of later blocks fixed.
    EXPECT_EQ(entry, 244);
    // One sample further is past the block: no label.
    gReviewWindowLength = 1.000001e9;
    ClearPrintLabels();
    // Back to 0 so that channel A1 would again use entry kA, the one checked below.
    entry = 0;
    ReadChannelValuesAtCursor(1, &entry, &column);
    EXPECT_EQ(gPrintLabels[kA].LabelPosition, -1);
}

TEST_F(Readouts, CursorTimeLinesInMemoryView) {
    gMemoryViewOn = 1;
    gAcqDescriptor.SamplePeriodUs = 1000.0f;
    gAcqDescriptor.TriggerPosition = 0;
    gAcqStartPosition = 0;
    gAcqEndPosition = 1000;
    char line[64];
    FormatCursorTime(line, sizeof(line), 0);
    EXPECT_STREQ(line, " 1=1.000ms") << "100 columns of 10 us after the trigger";
    FormatCursorTime(line, sizeof(line), 1);
    EXPECT_STREQ(line, " 2=2.000ms");
    // A zero period means there is no time to show. Position 200 at 10 per column becomes the
    // count 2000, and the gap of 100 columns becomes 1000, with the frequency left empty.
    gAcqDescriptor.SamplePeriodUs = 0.0f;
    FormatCursorTime(line, sizeof(line), 1);
    EXPECT_STREQ(line, "C2:2000") << "external clock: a count";
    char delta[64];
    char frequency[64];
    FormatCursorTimeDelta(delta, frequency, sizeof(delta));
    EXPECT_STREQ(delta, "ab=1000");
    EXPECT_STREQ(frequency, "");
}

TEST_F(Readouts, LevelCursorsReadTheBandFromItsTop) {
    gCursorChannel = kA;
    // Level cursors are entries 2 and 3 of the positions and count downward: 0 is the top of the
    // band, 1000 its bottom.
    gCursorPositions[2] = 0;
    gCursorPositions[3] = 1000;
    gCursorAxisSwap = 0;
    char top[48];
    char bottom[48];
    FormatCursorLevel(top, 0);
    FormatCursorLevel(bottom, 1);
    EXPECT_EQ(std::string(top).rfind("V1=", 0), 0u);
    EXPECT_NE(std::string(top).find("64.00"), std::string::npos) << top << ": raw 65536, the top";
    EXPECT_EQ(std::string(bottom).rfind("V2=", 0), 0u);
    char span[48];
    FormatCursorDeltaY(span);
    EXPECT_EQ(std::string(span).rfind(" V=", 0), 0u);
    // V2 moves to the top (64 V) and V1 to the middle (about 32 V). The span is V1 minus V2, so a
    // minus sign follows the three characters " V=".
    gCursorPositions[3] = 0;
    gCursorPositions[2] = 500;
    FormatCursorDeltaY(span);
    EXPECT_EQ(span[3], '-') << span;
}

// Runs without the fixture, so it clears the labels itself before counting on an unused entry,
// marked by position -1.
TEST(PrintLabels, PaddedConvertedAndNeverPastTheEntry) {
    ClearPrintLabels();
    EXPECT_EQ(gPrintLabels[0].LabelPosition, -1);
    // The literal is split because C is a hexadecimal digit and would otherwise be taken into the
    // \xB0 escape.
    AddPrintLabel(3, 96, "25\xB0" "C");
    EXPECT_EQ(gPrintLabels[3].LabelPosition, 96);
    EXPECT_STREQ(gPrintLabels[3].LabelText, "25\xF8" "C                    ") << "24 characters, the chart font's degree";
    // The first text was padded to 24 characters, which leaves room for 7 more: 24 + 7 = 31, the
    // rest being cut.
    AddPrintLabel(3, 12, "second text");
    EXPECT_EQ(gPrintLabels[3].LabelPosition, 96) << "an entry in use keeps its position";
    EXPECT_EQ(strlen(gPrintLabels[3].LabelText), 31u) << "appended within the 31 characters";
    for (int i = 0; i < 40; ++i) AddPrintLabel(3, 0, "more and more and more text");
    EXPECT_EQ(strlen(gPrintLabels[3].LabelText), 31u);
    // One index past each end of the label array: both calls must return without storing anything.
    AddPrintLabel(kPrintLabelCount, 0, "outside");
    AddPrintLabel(-1, 0, "outside");
    FinishPrintLabels();
    EXPECT_EQ(gPrintLabelLongest, 31);
}

TEST_F(Readouts, PaperBlockOfTheCursors) {
    gSavedState.CursorOnTrace = 1;
    gTraceRing[100][kA] = 1536;
    gTraceRing[200][kA] = 1024;
    PrintCursorReadouts();
    // Label layout: entry 0 is the T1 line, 1 to 244 its channels, 245 the T2 line, 246 to 489 its
    // channels, then the differences from 490. The second block starts at 1 + 244 = 245.
    EXPECT_EQ(std::string(gPrintLabels[0].LabelText).rfind("T1 ", 0), 0u) << gPrintLabels[0].LabelText;
    EXPECT_EQ(gPrintLabels[0].LabelPosition, 100);
    EXPECT_EQ(std::string(gPrintLabels[1 + kA].LabelText).rfind("A= 1.5000", 0), 0u) << gPrintLabels[1 + kA].LabelText;
    EXPECT_EQ(gPrintLabels[1 + kA].LabelPosition, 96);
    EXPECT_EQ(gPrintLabels[1 + kB].LabelPosition, -1) << "not recorded";
    EXPECT_EQ(std::string(gPrintLabels[245].LabelText).rfind("T2 ", 0), 0u) << gPrintLabels[245].LabelText;
    EXPECT_EQ(gPrintLabels[245].LabelPosition, 88);
    EXPECT_EQ(std::string(gPrintLabels[246 + kA].LabelText).rfind("A= 1.0000", 0), 0u);
    EXPECT_EQ(std::string(gPrintLabels[490].LabelText).rfind(" T=1.000ms", 0), 0u) << gPrintLabels[490].LabelText;
    EXPECT_EQ(std::string(gPrintLabels[491].LabelText).rfind("Fr= 1.000 KHz", 0), 0u) << gPrintLabels[491].LabelText;
    EXPECT_EQ(std::string(gPrintLabels[493].LabelText).rfind("V1=", 0), 0u);
    EXPECT_EQ(gPrintLabels[496].LabelPosition, -1) << "no read-out rows";
    // The second call must also clear the labels of the first, or entry 0 would still hold its T1
    // line.
    gSavedState.CursorOnTrace = 0;
    PrintCursorReadouts();
    EXPECT_EQ(gPrintLabels[0].LabelPosition, -1) << "without the cursors on the trace, only read-out rows";
}

}  // namespace
