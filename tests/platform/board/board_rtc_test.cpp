/*
 * Checks the simulated clock chip: its control commands, its state file and its settings in
 * board.json. BoardStartRtc either resumes the chip from rtc.txt or makes a fresh one, which takes
 * the given first time or else host UTC. The chip keeps running between calls, so the tests
 * compare a prefix of its time or allow a margin. Whether the chip is present is kept apart from
 * its time: an absent chip still keeps time.
 */
#include "platform/board/board_rtc.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/board/board.h"
#include "platform/board/board_config.h"
#include "platform/board/board_socket.h"
#include "support/temp_root.h"

namespace {

class BoardRtc : public ::testing::Test {
protected:
    void SetUp() override { BoardReset(); }
    void TearDown() override { BoardReset(); }
    // Returns the note BoardStartRtc leaves, which the tests expect to be empty when the start
    // went normally. Calling it again after BoardReset acts as a new run of the program, since the
    // file path stays the same within a test.
    std::string Start(const std::string& firstTime = "", bool absent = false) {
        std::string note;
        BoardStartRtc(File(), firstTime, absent, &note);
        return note;
    }
    std::string File() const { return root_.path() + "/rtc.txt"; }
    // Uses the same text form as the rtc command and board.json, so the results can be compared as
    // strings.
    static std::string ChipText() {
        OsDateTime now{};
        BoardGetRtcTime(&now);
        return BoardRtcTimeText(now);
    }
    TempRoot root_;
};

TEST_F(BoardRtc, CommandsAnswerAndAct) {
    Start();
    struct Case {
        const char* line;
        const char* answer;
    };
    // The rows depend on their order: "rtc absent" holds until "rtc present", and the plain "rtc"
    // between them shows it. 2024 is a leap year, so 29 February is accepted there and refused for
    // 2023. A set without a time of day has too few words and gets the usage line instead of the
    // range message.
    const Case cases[] = {
        {"rtc set 2031-05-06 07:08:09", "ok rtc 2031-05-06 07:08:09"},
        {"rtc absent", "ok rtc absent"},
        {"rtc", "ok rtc 2031-05-06 07:08:09 absent"},
        {"rtc present", "ok rtc present"},
        {"rtc", "ok rtc 2031-05-06 07:08:09"},
        {"rtc set 2024-02-29 23:59:59", "ok rtc 2024-02-29 23:59:59"},
        {"rtc set 2199-12-31 00:00:00", "ok rtc 2199-12-31 00:00:00"},
        {"rtc set 2023-02-29 00:00:00", "error rtc set needs YYYY-MM-DD HH:MM:SS from 2000 to 2199"},
        {"rtc set 1999-12-31 23:59:59", "error rtc set needs YYYY-MM-DD HH:MM:SS from 2000 to 2199"},
        {"rtc set 2200-01-01 00:00:00", "error rtc set needs YYYY-MM-DD HH:MM:SS from 2000 to 2199"},
        {"rtc set 2031-05-06 24:00:00", "error rtc set needs YYYY-MM-DD HH:MM:SS from 2000 to 2199"},
        {"rtc set 2031-5-6 07:08:09", "error rtc set needs YYYY-MM-DD HH:MM:SS from 2000 to 2199"},
        {"rtc set 2031-05-06 +7:08:09", "error rtc set needs YYYY-MM-DD HH:MM:SS from 2000 to 2199"},
        {"rtc set 2031-05-06", "error usage: rtc [set YYYY-MM-DD HH:MM:SS | absent | present]"},
        {"rtc gone", "error usage: rtc [set YYYY-MM-DD HH:MM:SS | absent | present]"},
    };
    for (const Case& c : cases) {
        // A second may pass between a set and the answer that shows it.
        BoardSetRtcTime(OsDateTime{2031, 5, 0, 6, 7, 8, 9, 0});
        // Moves the chip away from 2031 before a set command, so that the expected answer can come
        // only from the command and not from the time set just above.
        if (std::string(c.line).rfind("rtc set", 0) == 0) BoardSetRtcTime(OsDateTime{2000, 1, 0, 1, 0, 0, 0, 0});
        EXPECT_EQ(BoardRunCommand(c.line), c.answer) << c.line;
    }
}

TEST_F(BoardRtc, TheChipRunsOnFromItsFileAcrossStarts) {
    EXPECT_EQ(Start("2031-05-06 07:08:09"), "");
    // The first 13 characters end with the hour. Starting at 07:08:09, the chip can run for more
    // than 51 minutes before they change.
    EXPECT_EQ(ChipText().substr(0, 13), "2031-05-06 07") << "a fresh chip at board.json's time";
    BoardReset();
    EXPECT_EQ(Start("2040-01-01 00:00:00"), "");
    EXPECT_EQ(ChipText().substr(0, 13), "2031-05-06 07") << "board.json's time is for the first start only";
    // The registers too come through the second start with a fresh chip's values; 0x88 at 0x0F is
    // also what the test with rejected files expects.
    EXPECT_EQ(BoardRtcRegister(0x0E), 0x1C);
    EXPECT_EQ(BoardRtcRegister(0x0F), 0x88);
}

TEST_F(BoardRtc, AFreshChipHoldsHostUtc) {
    Start();
    const uint64_t host = OsGetHostTimeAsFileTime();
    OsDateTime chip{};
    BoardGetRtcTime(&chip);
    uint64_t chipTime = 0;
    ASSERT_TRUE(OsDateTimeToFileTime(chip, &chipTime));
    // File times count units of 100 ns, so dividing by 10000 gives milliseconds and the margin is
    // two seconds. The smaller time is taken from the larger because the unsigned difference would
    // otherwise wrap round.
    EXPECT_LT((chipTime > host ? chipTime - host : host - chipTime) / 10000, 2000u);
}

TEST_F(BoardRtc, AFileNotUnderstoodGivesAFreshChipAndSaysSo) {
    // Among the faults are missing lines, an offset that is no number, a control value of 256 that
    // does not fit a byte, an extra line, and an offset too large for 64 bits.
    const char* files[] = {"", "offset_ms 12\n", "offset_ms x\ncontrol 0\nstatus 0\n",
                           "offset_ms 1\ncontrol 256\nstatus 0\n", "offset_ms 1\ncontrol 0\nstatus 0\nextra 1\n",
                           "offset_ms 99999999999999999999\ncontrol 0\nstatus 0\n"};
    for (const char* text : files) {
        root_.Write("rtc.txt", text);
        BoardReset();
        EXPECT_NE(Start("2031-05-06 07:08:09").find("not understood"), std::string::npos) << text;
        // The first time passed to Start is not used here: with a file present, even a useless
        // one, this is not the chip's first start.
        EXPECT_NE(ChipText().substr(0, 4), "2031") << text;
        EXPECT_EQ(BoardRtcRegister(0x0F), 0x88) << text;
    }
}

TEST_F(BoardRtc, AnAbsentChipKeepsItsTimeOffTheBus) {
    // Absence hides the chip but does not stop it or lose its time, so it can come back later with
    // the right time.
    Start("2031-05-06 07:08:09", true);
    EXPECT_FALSE(BoardRtcPresent());
    EXPECT_EQ(ChipText().substr(0, 10), "2031-05-06");
}

TEST_F(BoardRtc, BoardJsonGivesTheFirstTimeOrNoChip) {
    struct Case {
        const char* json;
        bool ok;
        const char* firstTime;
        bool absent;
    };
    // The string must be a complete time within the range the rtc command accepts, or the word
    // "absent". A date alone, a year before 2000 and a boolean are all refused.
    const Case cases[] = {
        {R"({"rtc": "2031-05-06 07:08:09"})", true, "2031-05-06 07:08:09", false},
        {R"({"rtc": "absent"})", true, "", true},
        {R"({})", true, "", false},
        {R"({"rtc": "2031-05-06"})", false, "", false},
        {R"({"rtc": "1999-01-01 00:00:00"})", false, "", false},
        {R"({"rtc": true})", false, "", false},
    };
    for (const Case& c : cases) {
        root_.Write("board.json", c.json);
        BoardConfig config;
        std::string error;
        EXPECT_EQ(BoardLoadConfig(root_.path() + "/board.json", &config, &error), c.ok) << c.json;
        if (!c.ok) {
            EXPECT_NE(error.find("\"rtc\""), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(config.rtcFirstTime, c.firstTime) << c.json;
        EXPECT_EQ(config.rtcAbsent, c.absent) << c.json;
    }
    EXPECT_TRUE(BoardConfigKeyKnown("rtc"));
}

}  // namespace
