// A lab saves and recalls configurations, sets the bench mode, the base chart
// speed, the logic traces and the clock through the command link, and reads
// what the instrument wrote on its card, what its REST service serves and
// what it told its user.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/system/command_link_client.h"
#include "tests/system/file_bytes.h"
#include "tests/system/instrument_harness.h"
#include "tests/system/loopback_client.h"
#include "tests/system/setup_offsets.h"

namespace {

constexpr int kLinkPort = 23;
constexpr int kHttpPort = 8080;
constexpr int kErrorProhibited = 3;
constexpr int kErrorContext = 14;
// The board answers in UTF-8.
const char kRunningText[] = "Arr\xC3\xAAter le trac\xC3\xA9 ou l'acquisition";

class SetupCommands : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(instrument_.StartAndWaitReady());
        link_ = std::make_unique<CommandLinkClient>(instrument_.Port(kLinkPort));
        ASSERT_TRUE(link_->connected());
        // The chart page the cover leads to stores the channels it shows
        // after it loads: the setups compared here are read once it has.
        ASSERT_TRUE(instrument_.WaitPage(10));
        ASSERT_TRUE(instrument_.WaitUntil([&] {
            const std::string setup = FileConfig();
            return setup.size() == kSetupSize &&
                   setup.find_first_not_of('\0', kShownChannels) < kShownChannels + kShownChannelsSize;
        })) << "the chart page stores its shown channels";
        Messages();
    }
    void TearDown() override {
        link_.reset();
        if (instrument_.Running()) {
            EXPECT_EQ(instrument_.Stop(), 0) << instrument_.Log();
        }
    }
    // Sends a command and waits until the instrument has run it: the error
    // query behind it is answered only then.
    int Run(const std::string& line) {
        EXPECT_TRUE(link_->SendLine(line));
        return link_->Error();
    }
    std::string Messages() {
        std::string all;
        for (const std::string& line : instrument_.Answer("messages")) all += line + "\n";
        return all;
    }
    // The messages gathered until text is among them `times` times: the
    // user interface shows a message after the link has answered.
    std::string MessagesUntil(const std::string& text, size_t times = 1) {
        std::string all;
        instrument_.WaitUntil([&] {
            all += Messages();
            size_t count = 0;
            for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++count;
            return count >= times;
        });
        return all;
    }
    // The setup as the REST service serves it.
    std::string FileConfig() {
        LoopbackClient client(instrument_.Port(kHttpPort));
        EXPECT_TRUE(client.connected());
        EXPECT_TRUE(client.Send("GET /fileConfig HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
        const std::string all = client.ReadToClose();
        const size_t body = all.find("\r\n\r\n");
        return body == std::string::npos ? std::string() : all.substr(body + 4);
    }
    std::vector<std::string> CardFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(instrument_.root())) {
            // The instrument writes its own settings by itself within a
            // second of a change, whatever the commands did.
            const bool settings = entry.path().parent_path().filename() == "FlashDisk" &&
                                  entry.path().filename().string().rfind("qes580.", 0) == 0;
            if (!settings) names.push_back(entry.path().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    std::filesystem::path Card(const std::string& name) const { return instrument_.root() / "SD card" / name; }

    InstrumentProcess instrument_;
    std::unique_ptr<CommandLinkClient> link_;
};

TEST_F(SetupCommands, StoreWritesTheServedSetupAndNeverOverwritesIt) {
    EXPECT_EQ(Run("STORe 'CFG1'"), 0);
    const std::string stored = ReadFile(Card("CFG1.cnf"));
    ASSERT_EQ(stored.size(), kSetupSize);
    EXPECT_EQ(stored, FileConfig());

    EXPECT_EQ(Run("BANC BIS"), 0);
    EXPECT_EQ(FileConfig()[kBenchMode], 1) << "the setup changed";
    Messages();
    EXPECT_EQ(Run("STORe 'CFG1'"), kErrorProhibited) << "the client learns the name is taken";
    EXPECT_EQ(ReadFile(Card("CFG1.cnf")), stored) << "the file is kept byte for byte";
    EXPECT_NE(MessagesUntil("Le fichier existe d\xC3\xA9j\xC3\xA0").find("Le fichier existe d\xC3\xA9j\xC3\xA0"),
              std::string::npos)
        << "in UTF-8";

    EXPECT_EQ(Run("RECAll 'CFG1'"), 0);
    EXPECT_EQ(FileConfig()[kBenchMode], 0) << "the stored bench mode is back";
}

// A card that takes a minute for one access stalls neither the tick nor the
// screen while STORe waits on it. The command behind it waits its turn: the
// file holds the setup as it was, whole, and the store answers no error.
TEST_F(SetupCommands, ASlowCardStallsNeitherTheTickNorTheScreenDuringAStore) {
    const std::string before = FileConfig();
    ASSERT_EQ(before.size(), kSetupSize);
    ASSERT_EQ(instrument_.Command("medium sd latency 60000").rfind("ok", 0), 0u);
    ASSERT_TRUE(link_->SendLine("STORe 'SLOW'"));
    ASSERT_TRUE(link_->SendLine("BANC BIS"));
    EXPECT_TRUE(instrument_.MovesOnWhileMediumWaits("sd_waiting", 10));
    ASSERT_EQ(instrument_.Command("medium sd latency off").rfind("ok", 0), 0u);
    EXPECT_EQ(link_->Error(), 0);
    EXPECT_TRUE(ReadFile(Card("SLOW.cnf")) == before) << "the file holds the setup the store found";
    EXPECT_EQ(FileConfig()[kBenchMode], 1) << "the command behind the store ran after it";
}

// RECAll waits on a slow card without the data lock as STORe does: the
// setup it reads is applied once the card has given it, whole.
TEST_F(SetupCommands, ASlowCardStallsNeitherTheTickNorTheScreenDuringARecall) {
    ASSERT_EQ(Run("STORe 'SLOW'"), 0);
    ASSERT_EQ(Run("BANC BIS"), 0);
    ASSERT_EQ(FileConfig()[kBenchMode], 1);
    ASSERT_EQ(instrument_.Command("medium sd latency 60000").rfind("ok", 0), 0u);
    ASSERT_TRUE(link_->SendLine("RECAll 'SLOW'"));
    EXPECT_TRUE(instrument_.MovesOnWhileMediumWaits("sd_waiting", 10));
    ASSERT_EQ(instrument_.Command("medium sd latency off").rfind("ok", 0), 0u);
    EXPECT_EQ(link_->Error(), 0);
    EXPECT_EQ(FileConfig()[kBenchMode], 0) << "the stored bench mode is back";
}

// A missing file is refused as an argument; a file that holds no setup as
// the state found; the setup stays as it was either way.
TEST_F(SetupCommands, RecallReportsAMissingOrUnreadableFile) {
    ASSERT_EQ(Run("BANC BIS"), 0);
    EXPECT_EQ(Run("RECAll 'NOFILE'"), kErrorProhibited);
    instrument_.PlaceFile("SD card/BAD.cnf", "not a setup");
    EXPECT_EQ(Run("RECAll 'BAD'"), kErrorContext);
    EXPECT_EQ(FileConfig()[kBenchMode], 1) << "the setup is unchanged";
}

TEST_F(SetupCommands, DuringARunNothingIsStoredOrBenched) {
    ASSERT_EQ(Run("MODE MEM"), 0);
    // A sample a second: the memory outlasts the test, whose commands must
    // all come during the run however busy the machine.
    ASSERT_EQ(Run("MEMSpeed 1,Sec"), 0);
    ASSERT_EQ(Run("RECord ON"), 0);
    ASSERT_NE(link_->Query("RECord ?"), ":RECORD OFF");
    Messages();
    EXPECT_EQ(Run("STORe 'RUN1'"), kErrorContext);
    EXPECT_FALSE(std::filesystem::exists(Card("RUN1.cnf")));
    EXPECT_EQ(Run("BANC SIMU"), kErrorContext);
    EXPECT_EQ(FileConfig()[kBenchMode], 0);
    const std::string said = MessagesUntil(kRunningText, 2);
    size_t count = 0;
    for (size_t at = said.find(kRunningText); at != std::string::npos; at = said.find(kRunningText, at + 1)) ++count;
    EXPECT_EQ(count, 2u) << said;
    EXPECT_NE(link_->Query("RECord ?"), ":RECORD OFF") << "the run lasted through the commands";
    ASSERT_EQ(Run("RECord OFF"), 0);
}

// A name reaches the card's root and no other place: a separator, a drive or
// ".." is refused before anything is written.
TEST_F(SetupCommands, NamesThatLeaveTheCardsRootAreRefused) {
    const std::vector<std::string> before = CardFiles();
    for (const char* name : {"..\\FlashDisk\\q", "\\FlashDisk\\x", "C:x", "a/b", "..", "sub\\x"}) {
        Messages();
        EXPECT_EQ(Run(std::string("STORe '") + name + "'"), kErrorProhibited) << name;
        EXPECT_TRUE(instrument_.WaitStatus("rec_status", "5")) << name;
        EXPECT_NE(MessagesUntil("Erreur nom de fichier").find("Erreur nom de fichier"), std::string::npos) << name;
        EXPECT_EQ(Run(std::string("RECAll '") + name + "'"), kErrorProhibited) << name;
    }
    EXPECT_EQ(CardFiles(), before) << "nothing written anywhere";
}

TEST_F(SetupCommands, AFullOrProtectedCardTakesNoFile) {
    const struct {
        const char* fault;
        const char* undo;
        const char* status;
        const char* text;
    } cases[] = {
        {"medium sd capacity 1000", "medium sd capacity off", "7", "Disque plein"},
        {"medium sd protect on", "medium sd protect off", "2", "Protection \xC3\xA9" "criture"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(instrument_.Command(c.fault).rfind("ok", 0), 0u);
        Messages();
        EXPECT_EQ(Run("STORe 'FAULT'"), kErrorContext) << c.fault;
        EXPECT_TRUE(instrument_.WaitStatus("rec_status", c.status)) << c.fault;
        EXPECT_NE(MessagesUntil(c.text).find(c.text), std::string::npos) << c.fault;
        ASSERT_EQ(instrument_.Command(c.undo).rfind("ok", 0), 0u);
        EXPECT_FALSE(std::filesystem::exists(Card("FAULT.cnf"))) << c.fault;
    }
}

TEST_F(SetupCommands, BenchModeSimulationLasts) {
    EXPECT_EQ(Run("BANC SIMU"), 0);
    EXPECT_EQ(FileConfig()[kBenchMode], 2);
    EXPECT_EQ(Run("BANC NORMAL"), 0);
    EXPECT_EQ(FileConfig()[kBenchMode], 0);
}

TEST_F(SetupCommands, BaseSpeedIsStoredClampedOrNone) {
    struct Case {
        const char* command;
        int error;
        const char* reply;
    };
    const Case cases[] = {
        {"BASESPeed:SPEed 25,MM_S", 0, ":BASESPEED:SPEED  25,MM_S"},
        {"BASESPeed:SPEed 200,MM_S", 0, ":BASESPEED:SPEED  50,MM_S"},  // 18 kept at 16
        {"BASESPeed:SPEed 25,MM_H", kErrorProhibited, ":BASESPEED:SPEED  50,MM_S"},  // refused: the speed stays
        {"BASESPeed:NONe", 0, ":BASESPEED:NONE "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.command), c.error) << c.command;
        EXPECT_EQ(link_->Query("BASESPeed ?"), c.reply) << c.command;
    }
}

TEST_F(SetupCommands, LogicPlacementClampsTheHeight) {
    const struct {
        const char* command;
        uint16_t height;
        uint8_t bottom;
    } cases[] = {{"PTOR B,2", 3, 1}, {"PTOR H,252", 250, 0}, {"PTOR B,40", 40, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.command), 0) << c.command;
        const std::string setup = FileConfig();
        ASSERT_EQ(setup.size(), kSetupSize);
        uint16_t height = 0;
        memcpy(&height, setup.data() + kLogicTraceHeight, sizeof height);
        EXPECT_EQ(height, c.height) << c.command;
        EXPECT_EQ(setup[kLogicPosition], c.bottom) << c.command;
    }
}

TEST_F(SetupCommands, DateAndTimeReachTheClock) {
    EXPECT_EQ(Run("DATe 1,1,0"), 0);
    EXPECT_EQ(link_->Query("DATe ?"), ":DATE  1, 1, 0");
    EXPECT_EQ(Run("HOUrs 10,20,30"), 0);
    // The running clock: this second, or the next.
    EXPECT_EQ(link_->Query("HOUrs ?").rfind(":HOURS 10,20,3", 0), 0u);
    EXPECT_EQ(link_->Query("DATe ?"), ":DATE  1, 1, 0") << "the date is kept";
    const std::string rtc = instrument_.Command("rtc");
    EXPECT_NE(rtc.find("2000-01-01"), std::string::npos) << rtc;
}

// A day its month does not have is refused and the date stays.
TEST_F(SetupCommands, AnImpossibleDateIsRefused) {
    ASSERT_EQ(Run("DATe 1,1,0"), 0);
    for (const char* date : {"DATe 31,2,1", "DATe 29,2,1", "DATe 31,4,5"}) {
        EXPECT_EQ(Run(date), kErrorProhibited) << date;
        EXPECT_EQ(link_->Query("DATe ?"), ":DATE  1, 1, 0") << date;
    }
    EXPECT_EQ(Run("DATe 29,2,4"), 0) << "a leap year has it";
    EXPECT_EQ(link_->Query("DATe ?"), ":DATE 29, 2, 4");
}

}  // namespace
