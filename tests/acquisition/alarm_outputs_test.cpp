/*
 * Checks how UpdateAlarmOutputs turns the states of four alarm outputs into one word, when it
 * writes that word and when it latches an output. ResetAlarmState puts the shared globals into a
 * known state; a test then sets alarm kinds and inputs and calls UpdateAlarmOutputs once per pass.
 * The AlarmOutputs tests see the register writes through the CaptureWrite hook, while the
 * AlarmRegister test reads the word back from the simulated FPGA. Mask and hold-off persist
 * between passes, so the number and order of calls decide what a test sees.
 */
#include "acquisition/alarm_outputs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "acquisition/acquisition_test_hooks.h"
#include "acquisition/fpga_registers.h"
#include "acquisition/frame_records.h"
#include "acquisition/run_control.h"
#include "acquisition/trigger_conditions.h"
#include "core/instrument_locks.h"
#include "core/setup_record.h"
#include "platform/board/board_socket.h"
#include "platform/os/os_sync.h"
#include "tests/platform/fpga/fpga_test_support.h"

namespace {

constexpr uint8_t kConditionChannel = 5;
constexpr uint16_t kThreshold = 1000;

std::vector<uint16_t> gAlarmWrites;

void CaptureWrite(uint32_t byteOffset, uint16_t value) {
    // Other registers are dropped, so the size of gAlarmWrites counts how often the alarm word
    // went out.
    if (byteOffset == kFpgaRegAlarmOutputs) gAlarmWrites.push_back(value);
}

void ResetAlarmState() {
    memset(&gSetup, 0, sizeof gSetup);
    memset(&gAlarmConditionState, 0, sizeof gAlarmConditionState);
    // No word of four outputs equals 0xFF, so the first evaluated pass after a reset finds a
    // change and writes, even when the result is 0x0F.
    gAlarmMask = 0xFF;
    gAlarmHoldOff = 0;
    gAlarmDisplayDirty = 0;
    for (SharedWord<uint8_t>& latch : gAlarmLatched) latch = 0;
    gAcquisitionTriggered = 0;
    gPaperFault = 0;
    gChartRunState = 0;
    gAlarmWrites.clear();
    if (gAlarmLatchMutex == nullptr) gAlarmLatchMutex = OsCreateMutex();
    // Every alarm condition: channel 5 above its threshold S1, as a level.
    for (ConditionRecord& rec : gSetup.AlarmCondition) {
        rec.Channel = kConditionChannel;
        rec.LevelMode = 1;
    }
    gThresholdsRaw[kConditionChannel][0] = kThreshold;
    gChannelValues[kConditionChannel] = 0;
}

// The comparison is strict: 1001 fulfils the condition, 1000 (equal to the threshold) does not.
void SetCondition(bool holds) { gChannelValues[kConditionChannel] = holds ? kThreshold + 1 : kThreshold; }

class AlarmOutputs : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAlarmState();
        SetFpgaAccessForTest(nullptr, CaptureWrite);
    }
    void TearDown() override {
        SetFpgaAccessForTest(nullptr, nullptr);
        gChartRunState = 0;
    }
};

// In these rows bit k of the word is 0 only when output k has an alarm kind whose state is false;
// kind 0 keeps its bit at 1 without latching. In "all kinds" the paper fault makes output 0 false,
// outputs 1 and 2 are true and output 3 has no alarm: binary 1110, 0x0E, with latches on 1 and 2.
struct OutputCase {
    const char* what;
    uint8_t kinds[4];
    bool condition;
    uint8_t triggered, chartRunState, memoryMode, paperFault;
    uint16_t word;
    uint8_t latched[4];
};

TEST_F(AlarmOutputs, FirstPassWritesTheMaskOfTheAlarmStates) {
    const OutputCase cases[] = {
        {"no alarm", {0, 0, 0, 0}, false, 0, 0, 0, 0, 0x0F, {0, 0, 0, 0}},
        {"condition false", {1, 0, 0, 0}, false, 0, 0, 0, 0, 0x0E, {0, 0, 0, 0}},
        {"condition true", {1, 0, 0, 0}, true, 0, 0, 0, 0, 0x0F, {1, 0, 0, 0}},
        {"not triggered", {0, 2, 0, 0}, false, 0, 0, 0, 0, 0x0D, {0, 0, 0, 0}},
        {"triggered", {0, 2, 0, 0}, false, 1, 0, 0, 0, 0x0F, {0, 1, 0, 0}},
        {"chart running", {0, 2, 0, 0}, false, 0, 1, 0, 0, 0x0F, {0, 1, 0, 0}},
        {"memory run", {0, 2, 0, 0}, false, 0, 1, 1, 0, 0x0D, {0, 0, 0, 0}},
        {"paper fine", {0, 0, 3, 0}, false, 0, 0, 0, 0, 0x0F, {0, 0, 1, 0}},
        {"paper fault", {0, 0, 3, 0}, false, 0, 0, 0, 1, 0x0B, {0, 0, 0, 0}},
        {"unknown kind", {0, 0, 0, 9}, false, 0, 0, 0, 0, 0x0F, {0, 0, 0, 1}},
        {"all kinds", {3, 2, 1, 0}, true, 1, 0, 0, 1, 0x0E, {0, 1, 1, 0}},
    };
    for (const OutputCase& c : cases) {
        // Without this reset the hold-off after the previous row's write would keep this row from
        // being evaluated.
        ResetAlarmState();
        memcpy(gSetup.AlarmKind, c.kinds, sizeof c.kinds);
        SetCondition(c.condition);
        gAcquisitionTriggered = c.triggered;
        gChartRunState = c.chartRunState;
        gSetup.AcquisitionModeOn = c.memoryMode;
        gPaperFault = c.paperFault;
        UpdateAlarmOutputs();
        ASSERT_EQ(gAlarmWrites.size(), 1u) << c.what;
        EXPECT_EQ(gAlarmWrites[0], c.word) << c.what;
        EXPECT_EQ(gAlarmMask, c.word) << c.what;
        EXPECT_EQ(gAlarmDisplayDirty, 1) << c.what;
        for (int k = 0; k < kAlarmOutputs; ++k) EXPECT_EQ(gAlarmLatched[k], c.latched[k]) << c.what << " output " << k;
    }
    EXPECT_EQ(gAcquisitionTriggered, 1) << "a running chart run counts as triggered";
}

// Passes 1..n, each with the condition of its entry; the passes that wrote.
std::vector<int> PassesWriting(const std::vector<bool>& condition) {
    std::vector<int> writing;
    for (size_t pass = 0; pass < condition.size(); ++pass) {
        SetCondition(condition[pass]);
        const size_t before = gAlarmWrites.size();
        UpdateAlarmOutputs();
        if (gAlarmWrites.size() != before) writing.push_back(static_cast<int>(pass) + 1);
    }
    return writing;
}

TEST_F(AlarmOutputs, ChangesAreFollowedByFivePassesWithoutEvaluation) {
    gSetup.AlarmKind[0] = kAlarmCondition;
    // Pass 1 writes 0x0E and its hold-off covers passes 2 to 6, so the condition, true since pass
    // 2, is first evaluated at pass 7.
    const std::vector<int> writing = PassesWriting({false, true, true, true, true, true, true, true, false, false});
    EXPECT_EQ(writing, (std::vector<int>{1, 7})) << "the change at pass 2 waits for the hold-off";
    EXPECT_EQ(gAlarmWrites, (std::vector<uint16_t>{0x0E, 0x0F}));
    EXPECT_EQ(gAlarmLatched[0], 1);
    // Passes 8..10 above and 1..2 here are the hold-off of the change at pass 7.
    EXPECT_EQ(PassesWriting({false, false, false, false}), (std::vector<int>{3}));
    EXPECT_EQ(gAlarmWrites.back(), 0x0E);
    EXPECT_EQ(gAlarmLatched[0], 1) << "a latch stays until acknowledged";
}

TEST_F(AlarmOutputs, ConditionFlickeringInsideTheHoldOffIsNotSeen) {
    gSetup.AlarmKind[0] = kAlarmCondition;
    // The true entries fall on passes 2, 4 and 6, inside the hold-off of pass 1; passes 7 and 8
    // evaluate false again, which gives the same 0x0E and no write.
    EXPECT_EQ(PassesWriting({false, true, false, true, false, true, false, false}), (std::vector<int>{1}));
    EXPECT_EQ(gAlarmLatched[0], 0);
}

TEST_F(AlarmOutputs, NothingHappensInAnalysisMode) {
    gSetup.AnalysisMode = 1;
    UpdateAlarmOutputs();
    EXPECT_TRUE(gAlarmWrites.empty());
    EXPECT_EQ(gAlarmMask, 0xFF);
}

TEST_F(AlarmOutputs, OutputSwitchesUnlatchedWhileTheInterfaceHoldsTheLatches) {
    gSetup.AlarmKind[0] = kAlarmCondition;
    gSetup.AlarmKind[1] = kAlarmPaperFault;
    gPaperFault = 1;
    SetCondition(true);
    std::atomic<bool> held{false}, release{false};
    // The second thread owns the mutex for the whole call: held is awaited before
    // UpdateAlarmOutputs starts and release is set after it returns, so an unlimited wait inside
    // the function would hang the test.
    std::thread ui([&] {
        OsWaitForMutex(gAlarmLatchMutex, kOsInfinite);
        held = true;
        while (!release) std::this_thread::yield();
        OsReleaseMutex(gAlarmLatchMutex);
    });
    while (!held) std::this_thread::yield();
    UpdateAlarmOutputs();
    release = true;
    ui.join();
    ASSERT_EQ(gAlarmWrites, (std::vector<uint16_t>{0x0D}));
    EXPECT_EQ(gAlarmLatched[0], 0);
    // The still-active output is latched at the next change of the mask.
    gPaperFault = 0;
    // The <= gives one pass more than the hold-off, and that last pass evaluates: the mask goes
    // from 0x0D to 0x0F, which also latches output 0 although its own state did not change.
    for (int pass = 0; pass <= kAlarmHoldOffPasses; ++pass) UpdateAlarmOutputs();
    EXPECT_EQ(gAlarmWrites.back(), 0x0F);
    EXPECT_EQ(gAlarmLatched[0], 1);
    EXPECT_EQ(gAlarmLatched[1], 1);
}

class AlarmRegister : public fpga_test::FpgaFixture {
protected:
    void SetUp() override { ResetAlarmState(); }
};

TEST_F(AlarmRegister, SimulatedOutputsAreReadThroughTheBoardSocket) {
    PowerOn();
    gSetup.AlarmKind[1] = kAlarmPaperFault;
    gSetup.AlarmKind[2] = kAlarmCondition;
    gPaperFault = 1;
    SetCondition(true);
    UpdateAlarmOutputs();
    // Only output B has a false state, the paper fault: binary 1101, with A in bit 0.
    EXPECT_EQ(FpgaAlarmOutputs(), 0x0D);
    EXPECT_EQ(BoardRunCommand("alarms"), "ok alarms A=1 B=0 C=1 D=1 word=0x000D");
    EXPECT_NE(BoardRunCommand("status").find(" alarms=0x000D"), std::string::npos);
    EXPECT_EQ(BoardRunCommand("alarms now"), "error usage: alarms");
}

}  // namespace
