/*
 * Checks the board's text commands: a line goes in, is split at blanks and tabs, and comes back as
 * an answer that starts with "ok" or "error". Built-in commands act on the simulated pins and
 * battery, and the tests read the board afterwards to see the effect. Further commands and status
 * providers are registered as functions. They stay for the life of the process, so the tests on
 * lists allow for entries of other tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/board/board.h"
#include "platform/board/board_socket.h"
#include "platform/os/os_time.h"

namespace {

class BoardCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        BoardReset();
        // An output belongs to the program and not to the outside world, so the pin command must
        // refuse it; this gives the table below such a pin.
        BoardSetPinDirection(kPinPowerHold, kGpioOutput);
    }
    void TearDown() override { BoardReset(); }
};

struct CommandCase {
    const char* line;
    const char* answer;
    int pin5;          // level of pin 5 afterwards
    uint32_t battery;  // battery afterwards
};

// The arguments are checked before the pin number: "pin 201 2" gets the usage text, not the
// missing pin. Numbers are decimal, so 05 is 5, and a sign or a unit makes them invalid. The
// largest 32-bit number must be named in full and not wrap to a real pin. Bytes that cannot be
// printed come back as question marks.
TEST_F(BoardCommandsTest, BuiltInCommandsAnswerAndAct) {
    const CommandCase cases[] = {
        {"", "error empty command", 1, 12000},
        {" \t ", "error empty command", 1, 12000},
        {"pin 5 0", "ok pin 5=0", 0, 12000},
        {"  pin\t5 \t0 ", "ok pin 5=0", 0, 12000},
        {"pin 5 1", "ok pin 5=1", 1, 12000},
        {"pin 05 0", "ok pin 5=0", 0, 12000},
        {"pin 5 2", "error usage: pin N 0|1", 1, 12000},
        {"pin 5 -0", "error usage: pin N 0|1", 1, 12000},
        {"pin 5", "error usage: pin N 0|1", 1, 12000},
        {"pin 5 0 0", "error usage: pin N 0|1", 1, 12000},
        {"pin 200 0", "ok pin 200=0", 1, 12000},
        {"pin 0 0", "error no pin 0 on the board (pins 1 to 200)", 1, 12000},
        {"pin 201 0", "error no pin 201 on the board (pins 1 to 200)", 1, 12000},
        {"pin 4294967295 0", "error no pin 4294967295 on the board (pins 1 to 200)", 1, 12000},
        {"pin 201 2", "error usage: pin N 0|1", 1, 12000},
        {"pin -1 0", "error usage: pin N 0|1", 1, 12000},
        {"pin x 0", "error usage: pin N 0|1", 1, 12000},
        {"pin 32 0", "error pin 32 is an output", 1, 12000},
        {"battery 11500", "ok battery=11500", 1, 11500},
        {"battery 0", "ok battery=0", 1, 0},
        {"battery 65535", "ok battery=65535", 1, 65535},
        {"battery 65536", "error usage: battery MV", 1, 12000},
        {"battery 12V", "error usage: battery MV", 1, 12000},
        {"battery -5", "error usage: battery MV", 1, 12000},
        {"battery", "error usage: battery MV", 1, 12000},
        {"key", "error usage: key power", 1, 12000},
        {"key power now", "error usage: key power", 1, 12000},
        {"key lid", "error unknown key lid", 1, 12000},
        {"status now", "error usage: status", 1, 12000},
        {"frobnicate 1", "error unknown command frobnicate", 1, 12000},
        {"PIN 5 0", "error unknown command PIN", 1, 12000},
        {"\x01\x7f\xff 5", "error unknown command ???", 1, 12000},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.line);
        // Pin and battery are set anew for each line, so the expected columns show the effect of
        // that line alone; after an error they must still be 1 and 12000.
        BoardSetInputLevel(5, 1);
        BoardSetBatteryMillivolts(12000);
        EXPECT_EQ(BoardRunCommand(c.line), c.answer);
        EXPECT_EQ(BoardReadPin(5), c.pin5);
        EXPECT_EQ(BoardBatteryMillivolts(), c.battery);
    }
}

TEST_F(BoardCommandsTest, KeyPowerPressesAndReleasesThePowerKey) {
    uint64_t start = OsUptimeMs();
    EXPECT_EQ(BoardRunCommand("key power"), "ok key power");
    // The command blocks while the key is held, so the time passes inside the call; one
    // millisecond of slack is left for the clock.
    EXPECT_GE(OsUptimeMs() - start, 99u);  // held for about 100 ms
    // The key reads 1 when released, so the command must put the level back and not leave the key
    // pressed.
    EXPECT_EQ(BoardReadPin(kPinPowerKey), 1);

    // With the pin turned into an output there is no key to press, and the answer names the pin
    // instead.
    BoardSetPinDirection(kPinPowerKey, kGpioOutput);
    EXPECT_EQ(BoardRunCommand("key power"), "error pin 30 is an output");
}

// The first word is the command's own name, so the arguments start at index 1. Joining them with
// commas shows where the line was split: two blanks or a tab still separate just two words.
bool Echo(const std::vector<std::string>& words, std::string* reply) {
    for (size_t i = 1; i < words.size(); ++i) *reply += (i > 1 ? "," : "") + words[i];
    return true;
}

// A false result with a reply makes the answer "error" followed by that reply.
bool Refuse(const std::vector<std::string>& words, std::string* reply) {
    *reply = "cannot " + words[0];
    return false;
}

bool Silent(const std::vector<std::string>&, std::string*) { return true; }

// Refuses without a word, as for arguments it cannot take.
bool Mute(const std::vector<std::string>&, std::string*) { return false; }

// The result and the reply together decide the answer. True gives "ok", with the reply behind it
// if there is one. False gives "error" with the reply, or the usage line made from the name and
// the registered arguments when the reply is empty. Names are matched with their case, so Echo is
// unknown.
TEST_F(BoardCommandsTest, RegisteredCommandsComeAfterTheBuiltIns) {
    BoardRegisterCommand("echo", "WORDS", Echo);
    BoardRegisterCommand("refuse", "", Refuse);
    BoardRegisterCommand("silent", "", Silent);
    BoardRegisterCommand("mute", "A B", Mute);
    BoardRegisterCommand("battery", "", Refuse);  // cannot take a built-in's place
    const struct {
        const char* line;
        const char* answer;
    } cases[] = {
        {"echo a  b\tc", "ok a,b,c"},
        {"echo", "ok"},
        {"refuse it", "error cannot refuse"},
        {"silent", "ok"},
        {"mute x", "error usage: mute A B"},
        {"Echo a", "error unknown command Echo"},
        {"battery 9000", "ok battery=9000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(BoardRunCommand(c.line), c.answer);
    }
}

// The second registration must win, because a command left over from an earlier test would
// otherwise hide the new one.
TEST_F(BoardCommandsTest, RegisteringANameAgainReplacesIt) {
    BoardRegisterCommand("twice", "", Echo);
    EXPECT_EQ(BoardRunCommand("twice x"), "ok x");
    BoardRegisterCommand("twice", "", Refuse);
    EXPECT_EQ(BoardRunCommand("twice x"), "error cannot twice");
}

// The lines of a list answer ("ok N" and N lines), or empty.
std::vector<std::string> ListLines(const std::string& answer) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The comparison includes the end, so a line break at the very end gives one more, empty line,
    // which then counts against the number in the header.
    while (start <= answer.size()) {
        size_t end = answer.find('\n', start);
        if (end == std::string::npos) end = answer.size();
        lines.push_back(answer.substr(start, end - start));
        start = end + 1;
    }
    // Three lines in all need the header "ok 2". A wrong count returns an empty list, which makes
    // the caller's size check fail.
    if (lines.empty() || lines[0] != "ok " + std::to_string(lines.size() - 1)) return {};
    lines.erase(lines.begin());
    return lines;
}

TEST_F(BoardCommandsTest, HelpListsEveryCommandWithItsArguments) {
    // Registered against the alphabet, so that finding alpha before zeta shows the list is sorted
    // and not in the order of registration.
    BoardRegisterCommand("zeta", "CH LEVEL", Echo);
    BoardRegisterCommand("alpha", "", Echo);
    const std::vector<std::string> lines = ListLines(BoardRunCommand("help"));
    // Five built-in and two registered commands. The check has to stop the test, because the next
    // line takes the first five entries without looking at the size.
    ASSERT_GE(lines.size(), 7u);
    const std::vector<std::string> builtIns(lines.begin(), lines.begin() + 5);
    EXPECT_EQ(builtIns, (std::vector<std::string>{"help", "pin N 0|1", "key power", "battery MV", "status"}));
    // Registered ones follow by name, whatever else this program registered.
    auto alpha = std::find(lines.begin(), lines.end(), "alpha");
    auto zeta = std::find(lines.begin(), lines.end(), "zeta CH LEVEL");
    EXPECT_NE(alpha, lines.end());
    EXPECT_NE(zeta, lines.end());
    EXPECT_LT(alpha, zeta);
    EXPECT_EQ(BoardRunCommand("help pin"), "error usage: help");
}

// A provider appends its own fields without a blank before or after them; the status command puts
// in the separators.
void FirstProvider(std::string* out) { *out += "first=1 shared=a"; }
void EmptyProvider(std::string*) {}
void SecondProvider(std::string* out) { *out += "second=2"; }

TEST_F(BoardCommandsTest, StatusGivesUptimeThenEveryProviderInOrder) {
    // Providers cannot be taken away: these are added once per process.
    static const bool added = [] {
        BoardAddStatusProvider(FirstProvider);
        // Stands between the two others to show that a provider which adds nothing leaves no gap.
        BoardAddStatusProvider(EmptyProvider);
        BoardAddStatusProvider(SecondProvider);
        return true;
    }();
    ASSERT_TRUE(added);
    // The uptime in the answer is taken during the call, so it must lie between the readings
    // before and after it.
    uint64_t before = OsUptimeMs();
    std::string answer = BoardRunCommand("status");
    uint64_t after = OsUptimeMs();

    const std::string head = "ok uptime_ms=";
    ASSERT_EQ(answer.rfind(head, 0), 0u) << answer;
    size_t end = answer.find(' ', head.size());
    uint64_t uptime = std::stoull(answer.substr(head.size(), end - head.size()));
    EXPECT_GE(uptime, before);
    EXPECT_LE(uptime, after);
    // Other tests of this program may add providers of their own after these.
    EXPECT_NE(answer.find(" first=1 shared=a second=2"), std::string::npos) << answer;
    // Two blanks in a row would mean that a separator was written for the empty provider.
    EXPECT_EQ(answer.find("  "), std::string::npos) << answer;
}

}  // namespace
