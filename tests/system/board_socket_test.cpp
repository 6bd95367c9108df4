// The board socket as a person at the lab bench finds it: the commands it
// lists, and what it says of an input that the instrument does not measure.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/system/instrument_harness.h"

namespace {

std::string FirstWord(const std::string& line) { return line.substr(0, line.find(' ')); }

TEST(BoardSocketSystem, HelpListsEveryCommandAndEachAnswersItsNameAlone) {
    InstrumentProcess instrument;
    ASSERT_TRUE(instrument.StartAndWaitReady());
    const std::vector<std::string> lines = instrument.ListCommand("help");
    std::vector<std::string> names;
    for (const std::string& line : lines) names.push_back(FirstWord(line));
    for (const char* expected : {"help", "pin", "key", "battery", "status", "signal", "raw", "value", "alarms",
                                 "screen", "tree", "touch"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    }
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::vector<std::string> answer = instrument.Answer(name);
        ASSERT_FALSE(answer.empty());
        const bool ok = answer[0] == "ok" || answer[0].rfind("ok ", 0) == 0;
        const bool saysWhy = answer[0].rfind("error ", 0) == 0 && answer[0].size() > 6;
        EXPECT_TRUE(ok || saysWhy) << answer[0];
    }
    EXPECT_EQ(instrument.Stop(), 0) << instrument.Log();
}

// A script that talks to the board as soon as its socket is there, before
// the instrument is ready, finds every command in `help` already.
TEST(BoardSocketSystem, HelpListsEveryCommandFromTheSocketsFirstAnswer) {
    InstrumentProcess instrument;
    ASSERT_TRUE(instrument.Start());
    const std::filesystem::path socket = instrument.root() / "board.sock";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(socket) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(std::filesystem::exists(socket)) << instrument.Log();
    const std::vector<std::string> lines = instrument.ListCommand("help");
    for (const char* expected : {"raw CHANNEL", "value CHANNEL", "trace FILE", "messages", "screen FILE", "tree"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
    ASSERT_TRUE(instrument.WaitReady());
    EXPECT_EQ(instrument.ListCommand("help"), lines) << "the same list once ready";
    EXPECT_EQ(instrument.Stop(), 0) << instrument.Log();
}

// The default setup records A1 alone: A2 reads the bottom of its scale.
TEST(BoardSocketSystem, AValueOutsideTheScanSaysItIsNotRecorded) {
    InstrumentProcess instrument;
    instrument.PlaceFile("board.json", R"({ "signals": { "A1": "dc 1", "A2": "dc 2" } })");
    ASSERT_TRUE(instrument.StartAndWaitReady());
    EXPECT_EQ(instrument.Command("value A2"), "ok value A2=-5 V (not recorded)");
    const std::string recorded = instrument.Command("value A1");
    EXPECT_EQ(recorded.rfind("ok value A1=", 0), 0u) << recorded;
    EXPECT_EQ(recorded.find("not recorded"), std::string::npos) << recorded;
    EXPECT_EQ(instrument.Stop(), 0) << instrument.Log();
}

// A special input outside what the default setup's scale of 0 to 10 Hz
// holds reads the end of the scale and says which way it left it, where the
// screen puts '<' or '>': below its measurable range (under 14 Hz) it
// measures 0 Hz, the bottom; at 1000 Hz it is beyond the top.
TEST(BoardSocketSystem, ASpecialInputBeyondItsScaleIsMarkedNotShownAsAReading) {
    const struct {
        const char* input;
        const char* signal;
        const char* shown;
    } cases[] = {
        {"K1", "hz 5", "ok value K1=0 Hz (under range)"},
        {"K4", "hz 1000", "ok value K4=10 Hz (over range)"},
    };
    InstrumentProcess instrument;
    instrument.PlaceFile("board.json", R"({ "signals": { "K1": "hz 5", "K4": "hz 1000" } })");
    ASSERT_TRUE(instrument.StartAndWaitReady());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::string shown = instrument.Command(std::string("value ") + c.input);
        while (shown != c.shown && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            shown = instrument.Command(std::string("value ") + c.input);
        }
        EXPECT_EQ(shown, c.shown);
    }
    // Within its scale a reading carries no note.
    const std::string recorded = instrument.Command("value A1");
    EXPECT_EQ(recorded.find(" ("), std::string::npos) << recorded;
    EXPECT_EQ(instrument.Stop(), 0) << instrument.Log();
}

}  // namespace
