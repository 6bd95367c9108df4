// The media as a lab handles them through the board socket: the SD card and
// the USB key pulled and put back, filled, protected and made to fail, and
// what the instrument then shows of them.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/system/instrument_harness.h"
#include "tests/system/loopback_client.h"

namespace {

constexpr int kHttpPort = 8080;
// Used as the longest silence allowed between two pieces of an answer, not as a limit on the whole
// answer.
constexpr int kAnswerWaitMs = InstrumentProcess::kWaitMs;
const char kRecordFile[] = "SD card/FolderREC/File_Record_0001.rec";

// Each test gets a fresh instrument with one record already on its card, and looks at the media
// from up to three sides: the board socket's answers, the file list over HTTP and the directories
// below the root.
class MediaSystem : public ::testing::Test {
protected:
    void SetUp() override {
        // Placed before the start, so that the card already holds the record when the program
        // comes up.
        instrument.PlaceFile(kRecordFile, "record");
        ASSERT_TRUE(instrument.StartAndWaitReady());
    }
    void TearDown() override {
        // A test whose start failed may leave nothing to stop. An end by signal would show here as
        // 128 plus its number, so 0 means the program exited by itself with success.
        if (instrument.Running()) {
            EXPECT_EQ(instrument.Stop(), 0) << instrument.Log();
        }
    }
    // The REST file list of the SD card, as its body.
    std::string FileList() {
        // Every call opens a new connection, because the answer is read until the server closes
        // it.
        LoopbackClient client(instrument.Port(kHttpPort));
        EXPECT_TRUE(client.connected());
        EXPECT_TRUE(client.Send("GET /filelist HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
        const std::string all = client.ReadToClose(kAnswerWaitMs);
        const size_t body = all.find("\r\n\r\n");
        EXPECT_NE(body, std::string::npos) << all;
        // The body starts 4 bytes after the start of the blank line. Without the check, npos + 4
        // would wrap round to 3 and return most of the header as the body.
        return body == std::string::npos ? std::string() : all.substr(body + 4);
    }
    // An answer without a header end also gives false here, but FileList has then already recorded
    // a failure, so an EXPECT_FALSE on this cannot hide it.
    bool Lists(const std::string& name) { return FileList().find(name) != std::string::npos; }
    bool Exists(const std::string& relative) { return std::filesystem::exists(instrument.root() / relative); }

    InstrumentProcess instrument;
};

TEST_F(MediaSystem, StatusAndHelpNameTheMedia) {
    // A key missing from the map reads as "", so it fails the comparisons below like a wrong
    // value.
    auto status = instrument.Status();
    EXPECT_EQ(status["sd"], "in");
    EXPECT_EQ(status["usb"], "out");
    EXPECT_EQ(status["writer"], "0");
    EXPECT_EQ(status["rec_status"], "0");
    const std::vector<std::string> help = instrument.ListCommand("help");
    for (const char* line : {"sd insert|remove", "usb insert|remove", "messages"}) {
        EXPECT_NE(std::find(help.begin(), help.end(), line), help.end()) << line;
    }
    // Only the start of this line is compared, while the three above must match a whole line.
    const bool medium = std::any_of(help.begin(), help.end(), [](const std::string& l) { return l.rfind("medium sd|usb capacity", 0) == 0; });
    EXPECT_TRUE(medium);
}

TEST_F(MediaSystem, PulledCardTakesItsFilesAndBringsThemBack) {
    // Shows that the list works at all, so that the record's absence later can be put down to the
    // pulled card.
    ASSERT_TRUE(Lists("File_Record_0001.rec"));
    EXPECT_EQ(instrument.Command("sd remove"), "ok sd=out");
    EXPECT_EQ(instrument.Status()["sd"], "out");
    // Checked without a wait: the change must be complete by the time the command is answered.
    EXPECT_FALSE(Exists(kRecordFile));
    EXPECT_FALSE(Lists("File_Record_0001.rec"));
    EXPECT_EQ(instrument.Command("sd insert"), "ok sd=in");
    EXPECT_TRUE(Lists("File_Record_0001.rec"));
    EXPECT_TRUE(Exists(kRecordFile));
}

TEST_F(MediaSystem, UsbKeyComesAndGoes) {
    EXPECT_EQ(instrument.Command("usb insert"), "ok usb=in");
    EXPECT_TRUE(Exists("USB HD"));
    EXPECT_EQ(instrument.Status()["usb"], "in");
    EXPECT_EQ(instrument.Command("usb remove"), "ok usb=out");
    EXPECT_FALSE(Exists("USB HD"));
    EXPECT_EQ(instrument.Status()["usb"], "out");
}

TEST_F(MediaSystem, FailingCardListsNothingUntilItWorksAgain) {
    EXPECT_EQ(instrument.Command("medium sd fail on"), "ok sd fail=on");
    EXPECT_FALSE(Lists("File_Record_0001.rec"));
    EXPECT_EQ(instrument.Command("medium sd fail off"), "ok sd fail=off");
    EXPECT_TRUE(Lists("File_Record_0001.rec"));
}

TEST_F(MediaSystem, MediumCommandsCheckTheirWords) {
    struct Case {
        const char* line;
        const char* answer;
    };
    const char* usage =
        "error usage: medium sd|usb capacity BYTES|off | medium sd|usb protect on|off | medium sd|usb fail on|off | "
        "medium sd|usb latency MS|off";
    // All run in order on one instrument. Latency 0 is accepted and echoed as 0, not as "off",
    // while a negative number, 60001 and a number with a unit get the usage line.
    const Case cases[] = {
        {"medium sd capacity 1000", "ok sd capacity=1000"},
        {"medium usb capacity off", "ok usb capacity=off"},
        {"medium sd protect on", "ok sd protect=on"},
        {"medium sd protect off", "ok sd protect=off"},
        {"medium sd latency 200", "ok sd latency=200"},
        {"medium usb latency off", "ok usb latency=off"},
        {"medium sd latency 0", "ok sd latency=0"},
        {"medium sd capacity -5", usage},
        {"medium cd fail on", usage},
        {"medium sd latency -1", usage},
        {"medium sd latency 60001", usage},
        {"medium sd latency 2ms", usage},
        {"sd eject", "error usage: sd insert|remove"},
    };
    for (const Case& c : cases) EXPECT_EQ(instrument.Command(c.line), c.answer) << c.line;
}

TEST_F(MediaSystem, MessagesAreTakenOnce) {
    // Answer also takes the N lines after "ok N", so none of them is left to be read as the reply
    // to the next command.
    const std::vector<std::string> first = instrument.Answer("messages");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[0].rfind("ok ", 0), 0u);
    EXPECT_EQ(instrument.Command("messages"), "ok 0");
}

// Not on the fixture, whose SetUp starts the program before a test could place board.json.
TEST(MediaBoardJson, MediaStartAsTheFileSays) {
    InstrumentProcess instrument;
    instrument.PlaceFile("board.json", R"({"media": {"usb": {"inserted": true}, "sd": {"inserted": false}}})");
    ASSERT_TRUE(instrument.StartAndWaitReady());
    auto status = instrument.Status();
    EXPECT_EQ(status["usb"], "in");
    EXPECT_EQ(status["sd"], "out");
    EXPECT_EQ(instrument.Log().find("unknown key"), std::string::npos) << instrument.Log();
    EXPECT_EQ(instrument.Stop(), 0);
}

// The copy of the old setup that a held power key leaves on the SD card
// meets the card as board.json leaves it.
TEST(MediaBoardJson, SetupCopyOnTheCardMeetsItsFaults) {
    struct Case {
        const char* media;
        bool exists;
        uintmax_t size;
    };
    // The whole copy is 34008 bytes: a capacity of 100000 holds it, while 1000 leaves an empty
    // file, not one cut at 1000 bytes. A protected or failing card gets no file at all.
    const Case cases[] = {
        {R"({"sd": {"capacity": 100000}})", true, 34008},
        {R"({"sd": {"capacity": 1000}})", true, 0},
        {R"({"sd": {"protect": true}})", false, 0},
        {R"({"sd": {"fail": true}})", false, 0},
    };
    for (const Case& c : cases) {
        // A new instrument, and so a new root, for each case: a copy left by the case before
        // cannot be mistaken for this one's.
        InstrumentProcess instrument;
        // The first run, without faults, leaves a setup file on the root for the second run to
        // copy.
        ASSERT_TRUE(instrument.StartAndWaitReady());
        ASSERT_EQ(instrument.Stop(), 0);
        // The last brace closes the outer object; the first case becomes {"pins": {"30": 0},
        // "media": {"sd": {"capacity": 100000}}}.
        instrument.PlaceFile("board.json", std::string(R"({"pins": {"30": 0}, "media": )") + c.media + "}");
        ASSERT_TRUE(instrument.StartAndWaitReady());
        ASSERT_EQ(instrument.Stop(), 0);
        const std::filesystem::path copy = instrument.root() / "SD card/SETUP_ERROR.cnf";
        // Looked at after the stop, when the program can no longer be writing it.
        EXPECT_EQ(std::filesystem::exists(copy), c.exists) << c.media;
        if (c.exists) {
            EXPECT_EQ(std::filesystem::file_size(copy), c.size) << c.media;
        }
    }
}

}  // namespace
