// The beeper melodies: what the buzzer register receives, tick by tick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "acquisition/acquisition_test_hooks.h"
#include "platform/board/board_socket.h"
#include "acquisition/fpga_registers.h"
#include "runtime/melody.h"

namespace {

std::vector<uint16_t> gBuzzerWrites;

void RecordWrite(uint32_t byteOffset, uint16_t value) {
    if (byteOffset == kFpgaRegBuzzer) gBuzzerWrites.push_back(value);
}
uint16_t ReadNothing(uint32_t) { return 0; }

class MelodyTest : public ::testing::Test {
protected:
    void SetUp() override {
        gBuzzerWrites.clear();
        SetFpgaAccessForTest(ReadNothing, RecordWrite);
        gMelodyPlaying = 0;
        gMelodyRequest = 0;
    }
    void TearDown() override {
        SetFpgaAccessForTest(nullptr, nullptr);
        gMelodyPlaying = 0;
    }
    // Ticks until the melody has ended (bounded), counting them.
    int PlayToEnd() {
        int ticks = 0;
        while (gMelodyPlaying == 1 && ticks < 100000) {
            StepMelody();
            ++ticks;
        }
        return ticks;
    }
};

struct MelodyCase {
    uint8_t request;
    std::vector<uint16_t> writes;   // register values in order, 0x8000 last
    int ticks;                      // ticks until the end note silences
};

class MelodyTableTest : public MelodyTest, public ::testing::WithParamInterface<MelodyCase> {};

TEST_P(MelodyTableTest, RegisterValuesAndDuration) {
    gMelodyRequest = GetParam().request;
    SelectMelody();
    EXPECT_EQ(gMelodyRequest, 0);
    EXPECT_EQ(PlayToEnd(), GetParam().ticks);
    EXPECT_EQ(gBuzzerWrites, GetParam().writes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MelodyTableTest,
    ::testing::Values(
        // Three notes of 50: 6 ticks each, then the silencing tick.
        MelodyCase{1, {250, 166, 125, 0x8000}, 19},
        // The click: one tick of 500,000 / 400.
        MelodyCase{6, {1250, 0x8000}, 2},
        MelodyCase{8, {250, 0x8000}, 52},
        // Unknown numbers play the run-start melody.
        MelodyCase{12, {250, 166, 125, 0x8000}, 19},
        MelodyCase{200, {250, 166, 125, 0x8000}, 19},
        // Nine notes of 3,000: 9 x 301 ticks + 1, about 13.5 s.
        MelodyCase{11, {500, 500, 500, 500, 500, 500, 500, 500, 500, 0x8000}, 2710}));

TEST_F(MelodyTest, LaterRequestReplacesTheEarlierOne) {
    gMelodyRequest = 9;
    gMelodyRequest = 6;
    SelectMelody();
    PlayToEnd();
    EXPECT_EQ(gBuzzerWrites, (std::vector<uint16_t>{1250, 0x8000}));
    EXPECT_EQ(gMelodyNumber, 6);
}

TEST_F(MelodyTest, RequestDuringAMelodyRestartsFromItsFirstNote) {
    gMelodyRequest = 3;
    SelectMelody();
    for (int i = 0; i < 15; ++i) StepMelody();
    gMelodyRequest = 6;
    SelectMelody();
    gBuzzerWrites.clear();
    PlayToEnd();
    EXPECT_EQ(gBuzzerWrites, (std::vector<uint16_t>{1250, 0x8000}));
}

TEST_F(MelodyTest, StopEndsWithoutAnotherNote) {
    gMelodyRequest = 2;
    SelectMelody();
    StepMelody();
    StopMelody();
    StepMelody();
    EXPECT_EQ(gBuzzerWrites, (std::vector<uint16_t>{500}));
}

// A lab counting the melodies a screen starts first waits until no request
// is left for the player: the board's status says whether one waits, and
// once none does, every melody asked is among the started ones.
TEST_F(MelodyTest, TheStatusSaysWhetherARequestWaitsForThePlayer) {
    RegisterMelodyStatus();
    BoardRunCommand("melodies");  // the list of earlier tests
    gMelodyRequest = 6;
    EXPECT_NE(BoardRunCommand("status").find(" melody_request=6"), std::string::npos);
    EXPECT_EQ(BoardRunCommand("melodies").rfind("ok 0", 0), 0u) << "not yet started";
    SelectMelody();
    EXPECT_NE(BoardRunCommand("status").find(" melody_request=0"), std::string::npos);
    EXPECT_EQ(BoardRunCommand("melodies").rfind("ok 1\n6 ", 0), 0u);
}

}  // namespace
