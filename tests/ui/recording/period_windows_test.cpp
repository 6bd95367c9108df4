// The recording period window, one input's averaging period window and the
// queue of commits and channel applies they use.
#include <cstring>
#include <string>

#include "acquisition/acquisition_states.h"
#include "acquisition/channel_programming.h"
#include "core/channel_scale.h"
#include "core/value_format.h"
#include "tests/ui/recording/recording_fixture.h"
#include "ui/channels/page_voie.h"
#include "ui/shell/dialog_answers.h"
#include "ui/shell/setup_queue.h"

namespace {

// Covers the two period windows and the queue behind them. Opening a window loads and may repair
// the stored period; a tap stores the new one, closes the window and queues a commit of the record
// and an apply of the marked channels. Nothing queued takes effect until RunUiActions is called,
// so tests can look at the queue first and at the result afterwards. The acquisition state is a
// global that tests set back to idle themselves, while the fixture restores the minimum period.
class PeriodWindows : public RecordingScreens {
protected:
    void SetUp() override {
        RecordingScreens::SetUp();
        savedMinimum = gMinSamplingPeriodIndex;
    }
    void TearDown() override {
        gMinSamplingPeriodIndex = savedMinimum;
        RecordingScreens::TearDown();
    }
    // Static so that the lambda given to OpenDialogForAnswer needs no capture. It counts how often
    // the dialog has answered since the last Open.
    static int answers;
    static void Open(int32_t id) {
        answers = 0;
        ASSERT_EQ(OpenDialogForAnswer(id, [] { ++answers; }), S_OK);
        Settle();
        Layout();
    }
    static float Opacity(const char* grid, int index) {
        // Stays at -1 when the child is missing, which matches none of the expected opacities.
        float opacity = -1;
        if (IXRUIElement* e = Child(grid, index, true)) e->GetOpacity(&opacity);
        return opacity;
    }
    static bool Enabled(const char* grid, int index) {
        auto* control = dynamic_cast<IXRControl*>(Child(grid, index, true));
        // A missing child reads as disabled, so a false result alone does not prove that the cell
        // exists.
        bool enabled = false;
        if (control) control->GetIsEnabled(&enabled);
        return enabled;
    }
    int32_t savedMinimum = 19;
};
int PeriodWindows::answers = 0;

TEST_F(PeriodWindows, ThePeriodWindowDimsWhatTheLoadForbids) {
    // Cell k stands for period index 19 + k. A minimum of 22 therefore leaves cells 0 to 2 dimmed,
    // and the stored index 25 ticks cell 6.
    gMinSamplingPeriodIndex = 22;
    gSetup.SamplingSpeedIndex = 25;
    gSetup.ExternalClock = 1;
    Open(42);
    ASSERT_EQ(TopClass(), "Wnd_Periode");
    EXPECT_EQ(Text("grdPeriode", 0, true), "1 ms (1kHz)");
    EXPECT_EQ(Text("grdPeriode", 14, true), "30 s (33,3 mHz)");
    EXPECT_EQ(Text("grdPeriode", 19, true), "20 min (0.8 mHz)");
    for (int k = 0; k < 20; ++k) {
        EXPECT_EQ(Enabled("grdPeriode", k), k >= 3) << k;
        EXPECT_FLOAT_EQ(Opacity("grdPeriode", k), k >= 3 ? 1.0f : 0.15f) << k;
        EXPECT_EQ(Checked("grdPeriode", k, true), k == 6) << k;
    }
    EXPECT_EQ(gSetup.ExternalClock, 1) << "only a choice turns the external clock off";
    Press("grdPeriode", 15, true);
    // Cell 15 is index 19 + 15 = 34. The same tap turns the external clock off, closes the window,
    // answers once and queues one commit.
    EXPECT_EQ(gSetup.SamplingSpeedIndex, 34u);
    EXPECT_EQ(gSetup.ExternalClock, 0);
    EXPECT_EQ(gPopupDepth, 0);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(Queued(CommitSetupRecordOnce), 1);
}

TEST_F(PeriodWindows, ThePeriodWindowRepairsAndRefuses) {
    const struct {
        uint32_t stored, kept;
        int checked;
    } kCases[] = {{50, 19, 0}, {39, 39, -1}, {40, 40, -1}, {19, 19, 0}, {38, 38, 19}};
    for (const auto& c : kCases) {
        gMinSamplingPeriodIndex = 19;
        gSetup.SamplingSpeedIndex = c.stored;
        Open(42);
        EXPECT_EQ(gSetup.SamplingSpeedIndex, c.kept) << c.stored;
        for (int k = 0; k < 20; ++k) EXPECT_EQ(Checked("grdPeriode", k, true), k == c.checked) << c.stored << " " << k;
        // Cell 20 is the exit. It answers the dialog like a choice does but leaves the record as
        // it was.
        Press("grdPeriode", 20, true);
        EXPECT_EQ(gSetup.SamplingSpeedIndex, c.kept) << "the exit stores nothing";
        EXPECT_EQ(answers, 1);
    }
    gSetup.SamplingSpeedIndex = 25;
    Open(42);
    // The run starts after the window has opened, so the refusal must come from a check made at
    // the tap. Cell 10 would otherwise store index 29.
    gAcquisitionState = kAcqRunning;
    Press("grdPeriode", 10, true);
    EXPECT_EQ(gSetup.SamplingSpeedIndex, 25u) << "no change during a run";
    gAcquisitionState = kAcqIdle;
}

TEST_F(PeriodWindows, PowerAnalysisOffersTheSlowPeriodsOnly) {
    gSetup.AnalysisMode = 1;
    gSetup.ExternalClock = 1;
    // This minimum would dim cells 0 to 10 outside power analysis; here the cells must stay
    // enabled, and those below 8 are hidden instead.
    gMinSamplingPeriodIndex = 30;
    gSetup.SamplingSpeedIndex = 12;
    Open(42);
    EXPECT_EQ(gSetup.ExternalClock, 0);
    EXPECT_EQ(gSetup.SamplingSpeedIndex, 19u);
    for (int k = 0; k < 20; ++k) {
        EXPECT_EQ(ChildVisible("grdPeriode", k, true), k >= 8) << k;
        EXPECT_TRUE(Enabled("grdPeriode", k)) << k << ": no dimming in power analysis";
    }
    gSetup.AnalysisMode = 0;
}

TEST_F(PeriodWindows, TheSamplingWindowMarksThreeWireProbes) {
    const struct {
        uint8_t type, wires;
        const char* first;
    } kCases[] = {{2, 1, "1 ms  (x2) "}, {7, 1, "1 ms  (x2) "}, {2, 0, "1 ms  "}, {2, 2, "1 ms  "}, {0, 1, "1 ms  "}};
    for (const auto& c : kCases) {
        gActiveChannel = 5;
        gSamplingDialogChannel = 5;
        gSetup.ChannelType[5] = c.type;
        gSetup.ptWires[5] = c.wires;
        gSetup.SamplingPeriodCode[5] = 5;
        Open(68);
        ASSERT_EQ(TopClass(), "Wnd_SamplingPeriod");
        EXPECT_EQ(Text("grdSamplingPeriode", 0, true), c.first) << int(c.type) << int(c.wires);
        EXPECT_EQ(Text("grdSamplingPeriode", 6, true).substr(0, 7), "100 ms ");
        for (int k = 0; k < 7; ++k) EXPECT_EQ(Checked("grdSamplingPeriode", k, true), k == 5) << k;
        Press("grdSamplingPeriode", 7, true);
        EXPECT_EQ(gSetup.SamplingPeriodCode[5], 5) << "the exit stores nothing";
    }
}

TEST_F(PeriodWindows, ATapStoresTheWindowsChannelWhateverIsSelectedLater) {
    gActiveChannel = 22;
    // Channel 22 is the one the window is opened for. Channel 3 has a different code, 6, so a
    // store to the wrong channel would show.
    gSamplingDialogChannel = 22;
    gSetup.SamplingPeriodCode[22] = 0;
    gSetup.SamplingPeriodCode[3] = 6;
    Open(68);
    // The command link selects another channel while the window is open.
    gActiveChannel = 3;
    gSamplingDialogChannel = 3;
    Press("grdSamplingPeriode", 3, true);
    // Read by byte offset and not through the field, which also fixes where channel 22's code lies
    // in the stored record.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&gSetup)[12370], 3);
    EXPECT_EQ(gSetup.SamplingPeriodCode[3], 6);
    EXPECT_EQ(gPopupDepth, 0);
    ASSERT_EQ(gUiActionCount, 2);
    // The commit is queued ahead of the apply.
    EXPECT_EQ(gUiActionQueue[0], CommitSetupRecordOnce);
    EXPECT_EQ(gUiActionQueue[1], ApplyMarkedChannels);
    EXPECT_TRUE(IsChannelApplyMarked(22));
    EXPECT_FALSE(IsChannelApplyMarked(3));
    RunUiActions();
    EXPECT_FALSE(IsChannelApplyMarked(22)) << "the mark clears when its apply runs";
}

// A change stored during a run is applied as at rest: what the page shows
// is what the channel is measured and scaled with.
TEST_F(PeriodWindows, AChangeStoredDuringARunIsAppliedAtOnce) {
    // 5000 is beyond the limit of 999, so an offset brought back to 999 proves that the channel
    // was validated.
    gSetup.ChannelOffset[7] = 5000;
    gSetup.range[7] = 10.0f;
    gSetup.zeroPosition[7] = 0.0f;
    RecomputeChannelScale(7);
    const float top = gScaleTop[7];
    // The span changes without a new scale computation, so gScaleTop keeps the value for a span of
    // 10 until the apply runs.
    gSetup.range[7] = 2.0f;
    for (uint8_t state : {kAcqArmed, kAcqRunning, kAcqPostTrigger}) {
        gAcquisitionState = state;
        QueueChannelApply(7);
        RunUiActions();
        EXPECT_EQ(gSetup.ChannelOffset[7], 999) << "validated, state " << int{state};
        EXPECT_NE(gScaleTop[7], top) << "the new span scales the channel, state " << int{state};
        EXPECT_FALSE(IsChannelApplyMarked(7));
        // Put out of range again, so the next state has to validate the channel anew.
        gSetup.ChannelOffset[7] = 5000;
    }
    gAcquisitionState = kAcqIdle;
}

TEST_F(PeriodWindows, QuickTapsQueueOneCommitAndOneApply) {
    for (int i = 0; i < 10; ++i) {
        QueueChannelApply(7);
        QueueChannelApply(40);
        QueueSetupCommitOnce();
    }
    // Thirty calls leave two entries: the marks hold which channels to apply, so one queued apply
    // serves both channel 7 and channel 40.
    ASSERT_EQ(gUiActionCount, 2);
    EXPECT_EQ(Queued(CommitSetupRecordOnce), 1);
    EXPECT_EQ(Queued(ApplyMarkedChannels), 1);
    EXPECT_TRUE(IsChannelApplyMarked(7));
    EXPECT_TRUE(IsChannelApplyMarked(40));
    EXPECT_FALSE(IsChannelApplyMarked(8));
    // The apply repairs every marked channel.
    gActiveChannel = 0;
    gSetup.ChannelOffset[40] = 5000;
    gSetup.ChannelOffset[7] = -5000;
    gSetup.ChannelOffset[0] = 5000;
    RunUiActions();
    EXPECT_EQ(gSetup.ChannelOffset[40], 999);
    EXPECT_EQ(gSetup.ChannelOffset[7], -999);
    EXPECT_EQ(gSetup.ChannelOffset[0], 5000) << "the apply works on its marks, not on the active channel";
    EXPECT_FALSE(IsChannelApplyMarked(40));
    QueueChannelApply(7);
    // A single QueueChannelApply accounts for both entries, as it queues the commit along with the
    // apply.
    EXPECT_EQ(gUiActionCount, 2) << "a new tap after the run queues again";
    // 300 is not a channel number, so the call must leave no mark.
    QueueChannelApply(300);
    EXPECT_FALSE(IsChannelApplyMarked(300));
}

}  // namespace
