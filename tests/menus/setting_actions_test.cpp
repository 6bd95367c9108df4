// The setting actions of modes, speeds, channels, logic traces and the
// channel-rate limit: tables of set-ups and what each action must leave.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "acquisition/memory_blocks.h"
#include "acquisition/run_control.h"
#include "acquisition/run_programming.h"
#include "core/channel_scale.h"
#include "core/channel_set.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "core/value_format.h"
#include "display/chart_order.h"
#include "display/display_pages.h"
#include "menus/acquisition_mode.h"
#include "menus/calibration_actions.h"
#include "menus/channel_actions.h"
#include "menus/channel_rate_limit.h"
#include "display/logic_channels.h"
#include "menus/memory_blocks.h"
#include "core/setting_actions.h"
#include "core/clock_texts.h"
#include "acquisition/sample_fifo.h"
#include "storage/recording_writer.h"

namespace {

// Each test starts from the defaults and gives back the setup and run
// states it found.
class SettingActions : public ::testing::Test {
protected:
    void SetUp() override {
        // Both copies must be taken before ResetSetupToDefaults overwrites the setup.
        savedSetup_ = std::make_unique<SetupRecord>(gSetup);
        savedState_ = gSavedState;
        ResetSetupToDefaults();
        // Several actions refuse or alter their request during a run or while the writer is busy,
        // so each test starts idle and switches on just the state it needs.
        gSavedState.AcquisitionState = 0;
        gSavedState.ChartRunState = 0;
        gSavedState.RecordKeyRun = 0;
        gFileWriterState = 0;
    }
    void TearDown() override {
        gSetup = *savedSetup_;
        gSavedState = savedState_;
        // The writer state belongs to neither saved record, so it is put back to idle by hand.
        gFileWriterState = 0;
    }
    std::unique_ptr<SetupRecord> savedSetup_;
    SavedState savedState_{};
};

// ---- Elapsed-time clock

TEST_F(SettingActions, ElapsedClockCountsTheFirstSecondAtPass100ThenEvery200) {
    gSetup.AnnotationClock = 1;
    ResetElapsedClock();
    struct Step {
        int passes;
        uint8_t seconds;
    };
    // Passes add up over the steps: 99, 100, 299, 300 and 500 in all. The seconds change at 100,
    // 300 and 500, which pins both sides of the first two changes.
    const Step steps[] = {{99, 0}, {1, 1}, {199, 1}, {1, 2}, {200, 3}};
    for (const Step& step : steps) {
        for (int i = 0; i < step.passes; ++i) TickElapsedClock();
        EXPECT_EQ(gElapsedClock[kElapsedSeconds], step.seconds) << "after " << step.passes << " more passes";
    }
}

TEST_F(SettingActions, ElapsedClockWrapsAt24HoursAndOnlyRunsWithARelativeHeader) {
    struct Case {
        uint8_t header;
        uint8_t h, m, s;
        uint8_t wantH, wantM, wantS;
    };
    // Header 1 is the one that lets the clock run; 0 and 2 leave the time as set. The first two
    // rows check the carry, from seconds through hours and from minutes into hours.
    const Case cases[] = {
        {1, 23, 59, 59, 0, 0, 0},
        {1, 0, 59, 59, 1, 0, 0},
        {1, 5, 10, 20, 5, 10, 21},
        {0, 5, 10, 20, 5, 10, 20},
        {2, 5, 10, 20, 5, 10, 20},
    };
    for (const Case& c : cases) {
        gSetup.AnnotationClock = c.header;
        // Resetting puts the pass counter back to its start, so the 100 passes below make exactly
        // one second. It has to come before the time is written, as it also clears the time.
        ResetElapsedClock();
        gElapsedClock[kElapsedHours] = c.h;
        gElapsedClock[kElapsedMinutes] = c.m;
        gElapsedClock[kElapsedSeconds] = c.s;
        for (int i = 0; i < 100; ++i) TickElapsedClock();
        EXPECT_EQ(gElapsedClock[kElapsedHours], c.wantH);
        EXPECT_EQ(gElapsedClock[kElapsedMinutes], c.wantM);
        EXPECT_EQ(gElapsedClock[kElapsedSeconds], c.wantS) << "header " << int(c.header);
    }
}

TEST_F(SettingActions, ChannelSetsDifferIgnoresTheFunctionFlag) {
    ChannelSet a{}, b{};
    ChannelSetAdd(&a, 7);
    ChannelSetAdd(&b, 7);
    b.FunctionFlag = 1;
    EXPECT_EQ(ChannelSetsDiffer(a, b), 0);
    // Channel 230 lies above the input channels, so the comparison must cover the function
    // channels as well, though not their flag.
    ChannelSetAdd(&b, 230);
    EXPECT_EQ(ChannelSetsDiffer(a, b), 1);
}

// A trigger date before today becomes today, its time of day kept; today
// and later dates stay. The stored month counts from 0, the clock's from 1.
TEST_F(SettingActions, DatesBeforeTodayAreRaisedToToday) {
    // The clock is a global outside the saved records, so the test keeps it and puts it back at
    // the end.
    const ClockDate today = gClockDate;
    gClockDate = ClockDate{15, 6, 2026};  // 15 June 2026
    struct Case {
        const char* name;
        uint8_t day, month, year;  // the stored fields: month 0..11, year - 2000
        uint8_t wantDay, wantMonth, wantYear;
    };
    // The comparison goes by year, then month, then day: 30 May 2026 is earlier than 15 June
    // although its day is larger, and 31 December 2025 is earlier although both its day and month
    // are. Comparing field by field would mix the two dates.
    const Case cases[] = {
        {"today", 15, 5, 26, 15, 5, 26},
        {"the day before", 14, 5, 26, 15, 5, 26},
        {"the day after", 16, 5, 26, 16, 5, 26},
        {"an earlier month, a later day", 30, 4, 26, 15, 5, 26},
        {"a later month, an earlier day", 1, 6, 26, 1, 6, 26},
        {"an earlier year, a later month", 31, 11, 25, 15, 5, 26},
        {"a later year, an earlier month", 1, 0, 27, 1, 0, 27},
        {"the clock's month number is not the stored month", 15, 6, 26, 15, 6, 26},
    };
    for (const Case& c : cases) {
        // Bytes 0 to 2 hold the time of day and must come through unchanged even when the date is
        // raised.
        uint8_t date[6] = {59, 58, 23, c.day, c.month, c.year};
        ClampDateToMinimum(date);
        EXPECT_EQ(date[0], 59) << c.name;
        EXPECT_EQ(date[1], 58) << c.name;
        EXPECT_EQ(date[2], 23) << c.name;
        EXPECT_EQ(date[3], c.wantDay) << c.name;
        EXPECT_EQ(date[4], c.wantMonth) << c.name;
        EXPECT_EQ(date[5], c.wantYear) << c.name;
    }
    // The first of January and the last of December around a new year.
    gClockDate = ClockDate{1, 1, 2027};
    // Day 31 and stored month 11 are both above those of 1 January, so the year alone decides
    // here.
    uint8_t newYearsEve[6] = {0, 0, 0, 31, 11, 26};
    ClampDateToMinimum(newYearsEve);
    EXPECT_EQ(newYearsEve[3], 1);
    EXPECT_EQ(newYearsEve[4], 0);
    EXPECT_EQ(newYearsEve[5], 27);
    // Reached even after a failed check, because EXPECT does not leave the test.
    gClockDate = today;
}

TEST_F(SettingActions, PulsesPerMmAreTheStoredTenths) {
    gSetup.PulsesPerMm = 165;
    // 165 stored tenths become 16.5 pulses.
    ApplyPulsesPerMm();
    EXPECT_FLOAT_EQ(gPulsesPerMm, 16.5f);
    SetExternalChartClockDefault();
    EXPECT_EQ(gSetup.ChartSpeedOption, 1);
    EXPECT_EQ(gSetup.PulsesPerMm, 160);
    EXPECT_FLOAT_EQ(gPulsesPerMm, 16.0f);
    SetExternalChartClockPulses(12.37f);
    EXPECT_EQ(gSetup.PulsesPerMm, 123) << "tenths, truncated";
    // The working value keeps the exact 12.37 while the setup holds 123 tenths, so applying the
    // stored value afterwards would give 12.3.
    EXPECT_FLOAT_EQ(gPulsesPerMm, 12.37f);
    SetExternalChartClockPulses(1e9f);
    EXPECT_EQ(gSetup.PulsesPerMm, 65535) << "a count beyond the word is held at its top";
}

// ---- Acquisition mode

TEST_F(SettingActions, ModeCodesSetTheThreeFlagsAndSurviveTheApply) {
    struct Case {
        uint8_t mode;
        uint8_t before[3];  // template, memory, file
        uint8_t want[3];
    };
    // Modes 0 to 3 each set their own combination of flags. Mode 4 starts from 1, 1, 0 and must
    // leave it so, and an unknown code such as 200 ends with the three flags at 0.
    const Case cases[] = {
        {0, {0, 1, 1}, {0, 0, 0}}, {1, {0, 0, 0}, {0, 1, 0}}, {2, {0, 0, 0}, {1, 1, 0}},
        {3, {0, 0, 0}, {0, 1, 1}}, {4, {1, 1, 0}, {1, 1, 0}}, {200, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        gSetup.TemplateMode = c.before[0];
        gSetup.AcquisitionModeOn = c.before[1];
        gSetup.RecordToFile = c.before[2];
        // Both analysis flags start at 1, so the checks below prove that the mode change cleared
        // them.
        gSetup.AnalysisMode = 1;
        gSetup.AcquisitionView = 1;
        SetAcquisitionMode(c.mode);
        EXPECT_EQ(gSetup.TemplateMode, c.want[0]) << "mode " << int(c.mode);
        EXPECT_EQ(gSetup.AcquisitionModeOn, c.want[1]) << "mode " << int(c.mode);
        EXPECT_EQ(gSetup.RecordToFile, c.want[2]) << "mode " << int(c.mode);
        EXPECT_EQ(gSetup.AnalysisMode, 0);
        EXPECT_EQ(gSetup.AcquisitionView, 0) << "the FFT analysis flag is cleared";
        EXPECT_EQ(gMenuScreen, 11);
    }
}

TEST_F(SettingActions, ValidationRepairsOnlyAnInvalidModeToFileMode) {
    struct Case {
        uint8_t templateRun, memory, file;
        bool kept;
    };
    // Four combinations are valid: no flag, memory, memory with template, and memory with file. A
    // template or file flag without memory is invalid, and so is a flag value other than 0 or 1.
    const Case cases[] = {
        {0, 0, 0, true},  {0, 1, 0, true},  {1, 1, 0, true},  {0, 1, 1, true},  {1, 1, 1, false},
        {1, 0, 0, false}, {0, 0, 1, false}, {0, 2, 0, false}, {3, 1, 0, false},
    };
    for (const Case& c : cases) {
        gSetup.TemplateMode = c.templateRun;
        gSetup.AcquisitionModeOn = c.memory;
        gSetup.RecordToFile = c.file;
        ValidateSetup();
        // An invalid set is replaced as a whole by 0, 1, 1; no single flag of it is kept.
        const uint8_t want[3] = {c.kept ? c.templateRun : uint8_t(0), c.kept ? c.memory : uint8_t(1),
                                 c.kept ? c.file : uint8_t(1)};
        EXPECT_EQ(gSetup.TemplateMode, want[0]) << int(c.templateRun) << int(c.memory) << int(c.file);
        EXPECT_EQ(gSetup.AcquisitionModeOn, want[1]) << int(c.templateRun) << int(c.memory) << int(c.file);
        EXPECT_EQ(gSetup.RecordToFile, want[2]) << int(c.templateRun) << int(c.memory) << int(c.file);
    }
}

TEST_F(SettingActions, NetworkAnalysisIsNeverEntered) {
    gSetup.AnalysisMode = 1;
    // Entering is refused by clearing the flag, even when it was already set.
    EnterNetworkAnalysisMode();
    EXPECT_EQ(gSetup.AnalysisMode, 0);
}

// ---- Chart speed

TEST_F(SettingActions, ChartSpeedIndexClampsWrapsAndRefusesFastSavedCharts) {
    struct Case {
        uint8_t request;
        uint8_t chartState;
        uint8_t directSave;
        uint8_t writer;
        uint32_t want;  // 99: unchanged
    };
    // 19 is held at 18, while 20 and 255 go to 0. Speeds 16 and up are refused when a chart runs
    // and is also being saved, either by the direct-save option or with the writer in state 2; 15
    // still passes. Request 19 is refused under the same conditions.
    const Case cases[] = {
        {18, 0, 0, 0, 18}, {19, 0, 0, 0, 18}, {20, 0, 0, 0, 0},  {255, 0, 0, 0, 0},
        {0, 0, 0, 0, 0},   {16, 1, 1, 0, 99}, {16, 2, 0, 2, 99}, {15, 1, 1, 1, 15},
        {16, 1, 0, 0, 16}, {16, 0, 1, 1, 16}, {19, 1, 1, 0, 99},
    };
    for (const Case& c : cases) {
        // 99 is no valid index, so finding it afterwards means that nothing was stored.
        gSetup.SamplingPeriodIndex = 99;
        gSavedState.ChartRunState = c.chartState;
        gSetup.SaveOption = c.directSave;
        gFileWriterState = c.writer;
        const int stored = SetChartSpeedIndex(c.request);
        EXPECT_EQ(gSetup.SamplingPeriodIndex, c.want) << "request " << int(c.request) << " state " << int(c.chartState);
        // The return value tells the caller whether the speed was stored, also when it was clamped
        // first.
        EXPECT_EQ(stored, c.want != 99 ? 1 : 0);
    }
}

TEST_F(SettingActions, FrontPanelSpeedIsIgnoredInMemoryModeAndSlowedWhileWriting) {
    struct Case {
        uint8_t memory;
        uint8_t writer;
        uint8_t request;
        uint32_t want;
    };
    // In memory mode the request is dropped and 99 remains. While the writer is active, 18 becomes
    // 17, but 16 is slow enough to stay.
    const Case cases[] = {{1, 0, 10, 99}, {0, 0, 18, 18}, {0, 1, 18, 17}, {0, 1, 16, 16}};
    for (const Case& c : cases) {
        gSetup.SamplingPeriodIndex = 99;
        gSetup.AcquisitionModeOn = c.memory;
        gFileWriterState = c.writer;
        SetChartSpeed(c.request);
        EXPECT_EQ(gSetup.SamplingPeriodIndex, c.want) << "request " << int(c.request);
    }
}

TEST_F(SettingActions, FileStreamKindFollowsModeRateAndSecondaryFile) {
    struct Case {
        uint8_t file;
        uint32_t period;
        uint8_t secondary;
        int want;
    };
    // Without file mode the kind is 0. With the secondary file on, period index 19 still gives
    // kind 2, but 20 gives 0, so the limit lies between them.
    const Case cases[] = {{0, 10, 0, 0}, {1, 10, 0, 1}, {1, 19, 1, 2}, {1, 20, 1, 0}};
    for (const Case& c : cases) {
        gSetup.RecordToFile = c.file;
        gSetup.SamplingSpeedIndex = c.period;
        gSetup.SpeedCheckOption = c.secondary;
        EXPECT_EQ(GetFileStreamKind(), c.want) << "period " << c.period;
    }
}

// ---- Channel settings

// Every copied field of the source gets its own byte pattern.
void FillChannel(int c, uint8_t seed) {
    // Each field adds its own offset to the seed, so a copy that mixes up two fields shows as a
    // difference. The halves on the float fields also reveal a value that went through an integer.
    gSetup.ChannelType[c] = seed;
    gSetup.SubKind[c] = seed + 1;
    gSetup.VerticalSensitivity[c] = seed + 2;
    gSetup.ptWires[c] = seed + 3;
    gSetup.ptResistance[c] = seed + 4.5f;
    gSetup.thermocouple[c] = seed + 5;
    gSetup.compensationSF[c] = seed + 6;
    gSetup.temperatureUnit[c] = seed + 7;
    gSetup.filtreEnable[c] = seed + 8;
    gSetup.filter[c] = seed + 9.5f;
    gSetup.ChannelSpare[c] = seed + 10.5f;
    gSetup.function[c] = seed + 11;
    gSetup.shunt[c] = seed + 12.5f;
    gSetup.SamplingPeriodCode[c] = seed + 13;
    gSetup.range[c] = seed + 14.5f;
    gSetup.zeroPosition[c] = seed + 15.5f;
    gSetup.positionEcran[c] = static_cast<int8_t>(seed + 16);
    gSetup.ChannelTraceHeight[c] = seed + 17;
    gSetup.coeffFoncA[c] = seed + 18.5f;
    gSetup.coeffFoncB[c] = seed + 19.5f;
    gSetup.coeffFoncC[c] = seed + 20.5f;
    gSetup.coeffFoncD[c] = seed + 21.5f;
    gSetup.formatISO[c] = seed + 22;
    gSetup.ChannelOffset[c] = static_cast<int16_t>(seed + 23);
    gSetup.Thresholds[c] = {seed + 24.5f, seed + 25.5f};
    gSetup.ThresholdEnables[c] = {uint8_t(seed + 26), uint8_t(seed + 27)};
    // Seven bytes: six letters and the NUL, which lands in the byte the copy must leave alone.
    memcpy(gSetup.UnitText[c], "abcdef", 7);
    // Seed 1 gives 'b' and seed 60 gives 'a', so the two channels used by the copy test start with
    // different units.
    gSetup.UnitText[c][0] = static_cast<char>('a' + seed % 20);
    // Fills the whole name without a terminator, so names are to be compared with memcmp over
    // their full size.
    memset(gSetup.ChannelName[c], 'N' + seed % 5, sizeof gSetup.ChannelName[c]);
    gSetup.color[c] = 0x100000u * seed + 1;
    gSetup.thickness[c] = seed + 30;
}

// Compares the fields that a channel copy must carry over. The total of twenty-nine counts S1 and
// S2 separately, both for the levels and for the enables. A field added to the copy has to be
// added here and in FillChannel, or the test cannot notice it missing.
bool SameCopiedFields(int a, int b) {
    const SetupRecord& s = gSetup;
    return s.ChannelType[a] == s.ChannelType[b] && s.SubKind[a] == s.SubKind[b] &&
           s.VerticalSensitivity[a] == s.VerticalSensitivity[b] && s.ptWires[a] == s.ptWires[b] &&
           s.ptResistance[a] == s.ptResistance[b] && s.thermocouple[a] == s.thermocouple[b] &&
           s.compensationSF[a] == s.compensationSF[b] && s.temperatureUnit[a] == s.temperatureUnit[b] &&
           s.filtreEnable[a] == s.filtreEnable[b] && s.filter[a] == s.filter[b] &&
           s.ChannelSpare[a] == s.ChannelSpare[b] && s.function[a] == s.function[b] && s.shunt[a] == s.shunt[b] &&
           s.SamplingPeriodCode[a] == s.SamplingPeriodCode[b] && s.range[a] == s.range[b] &&
           s.zeroPosition[a] == s.zeroPosition[b] && s.positionEcran[a] == s.positionEcran[b] &&
           s.ChannelTraceHeight[a] == s.ChannelTraceHeight[b] && s.coeffFoncA[a] == s.coeffFoncA[b] &&
           s.coeffFoncB[a] == s.coeffFoncB[b] && s.coeffFoncC[a] == s.coeffFoncC[b] &&
           s.coeffFoncD[a] == s.coeffFoncD[b] && s.formatISO[a] == s.formatISO[b] &&
           s.ChannelOffset[a] == s.ChannelOffset[b] && s.Thresholds[a].S1 == s.Thresholds[b].S1 &&
           s.Thresholds[a].S2 == s.Thresholds[b].S2 && s.ThresholdEnables[a].S1Enable == s.ThresholdEnables[b].S1Enable &&
           s.ThresholdEnables[a].S2Enable == s.ThresholdEnables[b].S2Enable &&
           memcmp(s.UnitText[a], s.UnitText[b], 6) == 0;
}

TEST_F(SettingActions, CopyTakesTheTwentyNineFieldsAndLeavesNameColourThickness) {
    FillChannel(3, 1);
    // Seeds 1 and 60 keep the two channels' patterns apart, so no copied field matches before the
    // copy.
    FillChannel(40, 60);
    // Replaces the NUL written by FillChannel; a copy of seven bytes would overwrite this mark.
    gSetup.UnitText[40][6] = 'Z';
    // Taken after both fills, so it holds the target's own name, colour and thickness.
    const SetupRecord before = gSetup;
    gActiveChannel = 3;
    gCopyTargetChannel = 40;
    CopyChannelSettings();
    EXPECT_TRUE(SameCopiedFields(3, 40));
    EXPECT_EQ(gSetup.UnitText[40][6], 'Z') << "the seventh unit byte is not copied";
    EXPECT_EQ(memcmp(gSetup.ChannelName[40], before.ChannelName[40], sizeof before.ChannelName[40]), 0);
    EXPECT_EQ(gSetup.color[40], before.color[40]);
    EXPECT_EQ(gSetup.thickness[40], before.thickness[40]);
    EXPECT_EQ(memcmp(&gSetup.ChannelType[0], &before.ChannelType[0], 3), 0) << "no other channel moves";
    // The entry just after the target would show a write one place too far.
    EXPECT_EQ(gSetup.range[41], before.range[41]);
}

TEST_F(SettingActions, CopyOntoItselfOrOutsideTheInputsChangesNothing) {
    FillChannel(9, 3);
    // An impossible span serves as a mark: reloading the channel's working range would replace it.
    gWorkingSpan[9] = -123.0f;
    gActiveChannel = 9;
    gCopyTargetChannel = 9;
    const SetupRecord before = gSetup;
    CopyChannelSettings();
    EXPECT_EQ(gWorkingSpan[9], -123.0f) << "no reload of the working range";
    // 210 is a function channel, which is not accepted as a copy target.
    gCopyTargetChannel = 210;
    CopyChannelSettings();
    // The whole record is compared, so a stray write to any channel is caught.
    EXPECT_EQ(memcmp(&gSetup, &before, sizeof gSetup), 0);
}

TEST_F(SettingActions, ApplyAndRefusalWaitForTheRunAndTheWriter) {
    gActiveChannel = 4;
    gSetup.positionEcran[4] = 0;
    // Above the limit of 999, so it shows whether validation has run.
    gSetup.ChannelOffset[4] = 5000;
    gSavedState.AcquisitionState = 1;
    ApplyChannelSettings();
    EXPECT_EQ(gSetup.ChannelOffset[4], 5000) << "nothing validated during a run";
    // The refusal returns nonzero, which tells a caller to drop its action.
    EXPECT_NE(RejectIfRunningPopup(), 0);
    gSavedState.AcquisitionState = 0;
    // The run has ended here, but the writer can still be busy, and that alone is enough to
    // refuse.
    gFileWriterState = 2;
    EXPECT_NE(RejectIfRunningPopup(), 0) << "the writer still has its file";
    gFileWriterState = 0;
    EXPECT_EQ(RejectIfRunningPopup(), 0);
    ApplyChannelSettings();
    EXPECT_EQ(gSetup.ChannelOffset[4], 999);
}

TEST_F(SettingActions, FunctionChannelsValidateTheirOwnFields) {
    struct Case {
        int channel;
        uint8_t x, y, op;
        int8_t position;
        uint8_t wantX, wantY, wantOp;
        int8_t wantPosition;
    };
    // An operand must have a lower number than the function channel itself: 215 for channel 210
    // becomes 209 and 243 for channel 243 becomes 242, while 250 falls back to 0. Operation 9
    // becomes 0 and positions are held within -100 to 100.
    const Case cases[] = {
        {204, 3, 7, 2, 50, 3, 7, 2, 50},
        {210, 215, 250, 9, -128, 209, 0, 0, -100},
        {243, 243, 242, 3, 127, 242, 242, 3, 100},
    };
    for (const Case& c : cases) {
        // The function arrays count from the first function channel, unlike positionEcran and the
        // coefficients, which use the full channel number.
        const int n = c.channel - kFunctionChannelFirst;
        gSetup.func_chX[n] = c.x;
        gSetup.func_chY[n] = c.y;
        gSetup.func_operation[n] = c.op;
        gSetup.positionEcran[c.channel] = c.position;
        // An infinite coefficient would spread through each result computed from it; validation
        // must replace it with a finite one.
        gSetup.coeffFoncA[c.channel] = std::numeric_limits<float>::infinity();
        ValidateChannelSettings(c.channel);
        EXPECT_EQ(gSetup.func_chX[n], c.wantX) << c.channel;
        EXPECT_EQ(gSetup.func_chY[n], c.wantY) << c.channel;
        EXPECT_EQ(gSetup.func_operation[n], c.wantOp) << c.channel;
        EXPECT_EQ(gSetup.positionEcran[c.channel], c.wantPosition) << c.channel;
        EXPECT_TRUE(std::isfinite(gSetup.coeffFoncA[c.channel]));
    }
}

// ---- Threshold rows of the paper chart

TEST_F(SettingActions, ThresholdRowsStayInsideTheirSlot) {
    constexpr int kChannel = 12;
    // The slot table lies outside the saved setup and is put back by the test itself.
    const ChartSlotTable savedSlots = gChartSlots;
    struct Case {
        uint8_t slot, top, bottom;
        float threshold;
        int wantDot;  // -1: no mark
    };
    // Scale 0..100; slot rows 10 (bottom) to 20 (top): dots 81..159.
    const Case cases[] = {
        {1, 20, 10, 0.0f, 81},      {1, 20, 10, 100.0f, 159},  {1, 20, 10, 50.0f, 120},
        {1, 20, 10, 1e9f, 159},     {1, 20, 10, -1e9f, 81},    {1, 20, 10, NAN, 81},
        {0, 20, 10, 50.0f, -1},     {1, 15, 15, 50.0f, -1},    {1, 104, 0, 100.0f, 831},
    };
    // With rows 10 to 20 the slot covers dots 80 to 160, and marks keep one dot off each edge: 81
    // to 159. A threshold of 50 falls in the middle, at 120. Values off the scale stop at the
    // nearest edge, and NaN goes to the bottom. Channels without a slot, or with a slot of no
    // height, get no mark.
    for (const Case& c : cases) {
        gChartSlots.slotOfChannel[kChannel] = c.slot;
        gChartSlots.topRow[1] = c.top;
        gChartSlots.bottomRow[1] = c.bottom;
        gScaleBottom[kChannel] = 0.0f;
        gScaleTop[kChannel] = 100.0f;
        // Both thresholds get the same value, so the inner loop can hold them to one expected dot.
        gSetup.Thresholds[kChannel] = {c.threshold, c.threshold};
        ComputeThresholdTraceRows(kChannel);
        for (int s = 0; s < 2; ++s) {
            const uint8_t row = gThresholdPrintRows[2 * kChannel + s];
            const uint8_t mask = gThresholdPrintMasks[2 * kChannel + s];
            // A zero mask means that no dot is printed, so the row number beside it is not
            // checked.
            if (c.wantDot < 0) {
                EXPECT_EQ(mask, 0) << "threshold " << c.threshold;
                continue;
            }
            // A dot is stored as a byte index and a bit: 120 is byte 15, bit 0, and 159 is byte
            // 19, bit 7.
            EXPECT_EQ(row, c.wantDot / 8) << "threshold " << c.threshold;
            EXPECT_EQ(mask, 1 << (c.wantDot % 8)) << "threshold " << c.threshold;
        }
    }
    gScaleTop[kChannel] = gScaleBottom[kChannel] = 5.0f;  // no span: no number
    // The last case left the slot at rows 0 to 104; the narrower slot makes the bounds below
    // meaningful.
    gChartSlots.topRow[1] = 20;
    gChartSlots.bottomRow[1] = 10;
    ComputeThresholdTraceRows(kChannel);
    // With a zero span the exact place is left open, but the byte must stay within the slot, since
    // it is used as a position on the paper line.
    EXPECT_GE(gThresholdPrintRows[2 * kChannel], 10);
    EXPECT_LT(gThresholdPrintRows[2 * kChannel], 20);
    gChartSlots = savedSlots;
}

// ---- Logic traces

TEST_F(SettingActions, LogicCountAndHeightStayInTheirBounds) {
    struct Case {
        uint8_t count;
        uint16_t height;
        uint8_t wantCount;
        uint16_t wantHeight;
    };
    // The limit is read at run time, so the cases around it follow whatever value is set.
    const uint16_t max = gLogicTraceHeightMax;
    // Counts are held within 1 to 16 and heights within 3 to the maximum. The last row has both at
    // their top and must pass unchanged.
    const Case cases[] = {{0, 50, 1, 50}, {17, 50, 16, 50}, {200, 50, 16, 50}, {4, 2, 4, 3}, {4, 0, 4, 3},
                          {4, uint16_t(max + 1), 4, max}, {4, 60000, 4, max}, {16, max, 16, max}};
    for (const Case& c : cases) {
        gSetup.LogicChannelCount = c.count;
        gSetup.LogicTraceHeight = c.height;
        ApplyLogicTraceHeight();
        EXPECT_EQ(gSetup.LogicChannelCount, c.wantCount) << int(c.count);
        EXPECT_EQ(gSetup.LogicTraceHeight, c.wantHeight) << c.height;
    }
}

TEST_F(SettingActions, LogicTraceHeightGivesEachTraceThreePixelsAtLeast) {
    const uint8_t savedChannelMax = gChannelTraceHeightMax, savedLogicMax = gLogicTraceHeightMax;
    // Equal maxima make the scale factor 1, so the cases below test the division by the count
    // alone.
    gChannelTraceHeightMax = gLogicTraceHeightMax = 250;
    struct Case {
        uint16_t area;
        uint8_t count;
        int wantHeight;
        uint16_t wantShown;
    };
    // 48 / 16 gives exactly 3. 40 / 16 would give 2, so the height is raised to 3 and just 40 / 3
    // = 13 traces fit. An area of 2 has no room for even one trace, and the count shown becomes 0.
    const Case cases[] = {{48, 16, 3, 16}, {40, 16, 3, 13}, {200, 4, 50, 4}, {3, 1, 3, 1}, {2, 1, 3, 0}};
    for (const Case& c : cases) {
        gSetup.LogicTraceHeight = c.area;
        gSetup.LogicChannelCount = c.count;
        EXPECT_EQ(ComputeLogicTraceHeight(), c.wantHeight) << c.area << "/" << int(c.count);
        EXPECT_EQ(gLogicTraceCount, c.wantShown) << c.area << "/" << int(c.count);
    }
    // Different maxima bring in the scale: the area shrinks to 80 before it is shared among the
    // four traces.
    gChannelTraceHeightMax = 200;
    gSetup.LogicTraceHeight = 100;
    gSetup.LogicChannelCount = 4;
    EXPECT_EQ(ComputeLogicTraceHeight(), 20) << "100 x 200 / 250 / 4";
    gChannelTraceHeightMax = savedChannelMax;
    gLogicTraceHeightMax = savedLogicMax;
}

TEST_F(SettingActions, LogicColourOfTheBackgroundIsDrawnInTheGridColour) {
    gSetup.BackgroundColour = 0x000000;
    gSetup.GridColour = 0x333333;
    gSetup.LogicColour[2] = 0x000000;
    gSetup.LogicColour[3] = 0x00FF00;
    // Drawn in the background's own colour, the trace would be invisible.
    EXPECT_EQ(GetLogicTraceColour(2), 0x333333u);
    EXPECT_EQ(GetLogicTraceColour(3), 0x00FF00u);
}

TEST_F(SettingActions, LogicWordIsWrittenFirstInputFirst) {
    const uint16_t saved = gRawFrame[kLogicWordIndex];
    // Inputs 0 and 2 are set. Written highest bit first, the two ones would stand at the end of
    // the text instead.
    gRawFrame[kLogicWordIndex] = 0b101;
    char text[17];
    // A digit that the function fails to write would show up as an x.
    memset(text, 'x', sizeof text);
    FormatLogicInputBits(text);
    EXPECT_STREQ(text, "1010000000000000");
    gRawFrame[kLogicWordIndex] = saved;
}

// ---- Chart channel order

TEST_F(SettingActions, FastestChartPrintsTheFirstEightChannels) {
    ChannelSetClear(&gSetup.RecordedChannels);
    // Channels 0, 3, 6 up to 33, twelve in all; the gaps tell "the first eight recorded" from
    // "channels 0 to 7".
    for (int c = 0; c < 12; ++c) ChannelSetAdd(&gSetup.RecordedChannels, c * 3);
    gSetup.LogicEnabled = 0;
    gSetup.SamplingPeriodIndex = 18;
    ChannelSet set = BuildChartChannelSet();
    EXPECT_EQ(CountChannelsInSetBelow204(set), 8);
    // 21 is the eighth recorded channel and 24 the ninth, so the cut falls between them.
    EXPECT_EQ(ChannelSetHasBit(set, 21), 1);
    EXPECT_EQ(ChannelSetHasBit(set, 24), 0);
    gSetup.LogicEnabled = 1;
    EXPECT_EQ(CountChannelsInSetBelow204(BuildChartChannelSet()), 4) << "4 with the logic word";
    gSetup.SamplingPeriodIndex = 17;
    // One step slower the limit no longer applies, and all twelve channels stay even with the
    // logic word on.
    EXPECT_EQ(CountChannelsInSetBelow204(BuildChartChannelSet()), 12);
    gPlottedChannelCount = 3;
    gPlottedChannels[5] = 7;
    ResetChartLabelOrder();
    EXPECT_EQ(gPlottedChannelCount, 0);
    // The reset must also clear entries beyond the count, as entry 5 was filled while the count
    // was 3.
    EXPECT_EQ(gPlottedChannels[5], kNoPlottedChannel);
}

// ---- Channel-rate limit

// Periods: index 0 is 0.1 us, index 10 is 1 us.
constexpr uint32_t kOneMicrosecond = 10;
constexpr uint32_t kTenthMicrosecond = 0;

TEST_F(SettingActions, RateLimitDropsTheLogicWordThenTheHighestChannels) {
    struct Case {
        int channels;
        uint8_t logic;
        uint32_t period;
        uint32_t maximum;
        int wantChannels;
        uint8_t wantLogic;
    };
    // The logic word weighs as much as one channel: 36 channels with it fill the budget exactly,
    // as 37 do without it. With 50 channels and the logic word, dropping the word is not enough
    // and channels go too. At 1 us a limit of 5000000 leaves room for five.
    const Case cases[] = {
        {20, 0, kOneMicrosecond, kAcquisitionRateBudget, 20, 0},
        {50, 1, kOneMicrosecond, kAcquisitionRateBudget, 37, 0},
        {37, 0, kOneMicrosecond, kAcquisitionRateBudget, 37, 0},  // exactly at the budget
        {36, 1, kOneMicrosecond, kAcquisitionRateBudget, 36, 1},
        {0, 0, kOneMicrosecond, kAcquisitionRateBudget, 0, 0},
        {10, 1, kOneMicrosecond, 5000000, 5, 0},
        // A budget below one channel empties the set, and the removal ends
        // when no channel is left.
        {3, 1, kOneMicrosecond, 1, 0, 0},
        {3, 0, kTenthMicrosecond, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ChannelSetClear(&gSetup.RecordedChannels);
        gSetup.RecordedChannels.FunctionFlag = 0;
        for (int ch = 0; ch < c.channels; ++ch) ChannelSetAdd(&gSetup.RecordedChannels, ch);
        gSetup.LogicEnabled = c.logic;
        gSetup.SamplingSpeedIndex = c.period;
        const ChannelSet before = gSetup.RecordedChannels;
        ChannelSet set{};
        // Neither 0 nor 1, so a result that was not written is noticed.
        uint8_t logic = 9;
        // The selection is read from the setup, and the trimmed set goes to the two outputs.
        TrimChannelSetToRate(&set, &logic, c.maximum);
        EXPECT_EQ(CountChannelsInSetBelow204(set), c.wantChannels) << c.channels << " channels, max " << c.maximum;
        EXPECT_EQ(logic, c.wantLogic) << c.channels << " channels and logic " << int(c.logic) << ", max " << c.maximum;
        for (int ch = 0; ch < c.wantChannels; ++ch) EXPECT_EQ(ChannelSetHasBit(set, ch), 1) << "lowest kept";
        EXPECT_EQ(ChannelSetsDiffer(gSetup.RecordedChannels, before), 0) << "the setup keeps its set";
        // The untrimmed request is what counts here: 50 channels and the logic word at 1 us make
        // 51 million samples a second, which is too many. The 37 million of the exact case is a
        // whole number that float holds exactly, so <= is reliable there.
        const bool within = 1000000.0f * (c.channels + c.logic) / (c.period == 0 ? 0.1f : 1.0f) <= c.maximum;
        EXPECT_EQ(IsRateWithinLimit(static_cast<uint8_t>(c.period), c.maximum), within ? 1 : 0);
    }
}

// ---- Calibration word classes and memory blocks

TEST(CalibrationWords, CheckValueInRangeHasExclusiveBounds) {
    struct Case {
        int32_t value, low, high, expected;
        uint8_t want;
    };
    // The result is 2 for the expected value, 0 for another value inside the range and 1 outside
    // it. The bounds 5 and 10 themselves already count as outside, while 6 is inside.
    const Case cases[] = {{5, 5, 10, 7, 1}, {10, 5, 10, 7, 1}, {7, 5, 10, 7, 2}, {6, 5, 10, 7, 0}, {-3, -5, 0, -3, 2}};
    for (const Case& c : cases) EXPECT_EQ(CheckValueInRange(c.value, c.low, c.high, c.expected), c.want) << c.value;
}

TEST_F(SettingActions, MemoryBlocksAreForgottenOnlyWhenIdle) {
    gBlockTable.Mark = kBlockMarkRun;
    // All three fields start at nonzero marks, so the checks after the second call show that each
    // was reset.
    gBlockTable.RunBlock = 2;
    gBlockCountCode = 3;
    gFileWriterState = 1;
    // No run is active here; the busy writer alone must hold the reset back, since recorded blocks
    // may still be in use.
    ResetMemoryBlocksIfIdle();
    EXPECT_EQ(gBlockTable.Mark, kBlockMarkRun) << "refused while the writer runs";
    gFileWriterState = 0;
    ResetMemoryBlocksIfIdle();
    EXPECT_FALSE(RunRecordedSinceStart());
    EXPECT_EQ(gBlockTable.RunBlock, 0);
    EXPECT_EQ(gBlockCountCode, 0);
}

}  // namespace
