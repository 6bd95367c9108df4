// The acquisition-mode and adjustment commands as a lab drives them: the
// command link, the board socket's signals and messages, and the
// calibration files on the flash disk.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/system/command_link_client.h"
#include "tests/system/instrument_harness.h"

namespace {

constexpr int kLinkPort = 23;
constexpr int kGainWordBytes = 0;
constexpr int kCalibrationBytes = 92;
// What the simulated input stage needs of its gain word (0.8 x 65536).
constexpr int kStageGainWord = 52429;

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

int GainWord(const std::string& calibration, int k) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(calibration.data()) + kGainWordBytes + 2 * k;
    return bytes[0] | bytes[1] << 8;
}

// A calibration whose every gain word is far from the stage's.
std::string SkewedCalibration() {
    std::string image(kCalibrationBytes, '\0');
    for (int k = 0; k < 19; ++k) {
        image[2 * k] = static_cast<char>(45000 & 0xFF);
        image[2 * k + 1] = static_cast<char>(45000 >> 8);
    }
    for (int r = 0; r < 8; ++r) {
        image[76 + 2 * r] = static_cast<char>(50000 & 0xFF);
        image[76 + 2 * r + 1] = static_cast<char>(50000 >> 8);
    }
    return image;
}

class SettingActionsSystem : public ::testing::Test {
protected:
    void TearDown() override {
        if (instrument_.Running()) {
            EXPECT_EQ(instrument_.Stop(), 0) << instrument_.Log();
        }
    }

    std::string Messages() {
        std::string all;
        for (const std::string& line : instrument_.Answer("messages")) all += line + "\n";
        return all;
    }

    // The instrument events (SRQ_TYPE ?), waiting as long as a command ahead
    // of the query may keep the link busy.
    static int InstrumentEvents(CommandLinkClient& link, int timeoutMs) {
        std::string reply;
        if (!link.SendLine("SRQ_TYPE ?") || !link.ReadLine(&reply, timeoutMs)) return -1;
        return std::atoi(reply.substr(reply.find_last_of(' ') + 1).c_str());
    }

    InstrumentProcess instrument_{"setting_actions"};
};

TEST_F(SettingActionsSystem, ModeIsReadBackFromTheStoredSetup) {
    ASSERT_TRUE(instrument_.StartAndWaitReady());
    const char* const modes[][2] = {{"DIRect", ":MODE DIRect"}, {"GONOgo", ":MODE GONOgo"}, {"MEMory", ":MODE MEMory"}};
    for (const auto& mode : modes) {
        {
            CommandLinkClient link(instrument_.Port(kLinkPort));
            ASSERT_TRUE(link.connected());
            ASSERT_TRUE(link.SendLine(std::string("MODE ") + mode[0]));
            EXPECT_EQ(link.Query("MODE ?"), mode[1]);
            EXPECT_EQ(link.Error(), 0);
        }
        ASSERT_EQ(instrument_.Stop(), 0) << instrument_.Log();
        ASSERT_TRUE(instrument_.StartAndWaitReady());
        CommandLinkClient link(instrument_.Port(kLinkPort));
        ASSERT_TRUE(link.connected());
        EXPECT_EQ(link.Query("MODE ?"), mode[1]) << "after a restart from the saved setup";
    }
}

TEST_F(SettingActionsSystem, PowerModeIsImpossibleAndModeWaitsForTheRun) {
    ASSERT_TRUE(instrument_.StartAndWaitReady());
    CommandLinkClient link(instrument_.Port(kLinkPort));
    ASSERT_TRUE(link.connected());
    Messages();
    ASSERT_TRUE(link.SendLine("MODE MEMory"));
    ASSERT_TRUE(link.SendLine("MODE POWer"));
    EXPECT_EQ(link.Query("MODE ?"), ":MODE MEMory");
    // The message is shown by the user interface after the link answered.
    std::string said;
    EXPECT_TRUE(instrument_.WaitUntil([&] { return (said += Messages()).find("Mode Impossible") != std::string::npos; }))
        << said;

    ASSERT_TRUE(link.SendLine("RECord ON"));
    EXPECT_NE(link.Query("RECord ?"), ":RECORD OFF");
    ASSERT_TRUE(link.SendLine("MODE DIRect"));
    EXPECT_EQ(link.Query("MODE ?"), ":MODE MEMory") << "ignored while the run goes";
    EXPECT_EQ(link.Error(), 0) << "and without an error";
    ASSERT_TRUE(link.SendLine("RECord OFF"));
}

// Word 8 is the 0.5 V calibre; the input at half of it is the top of the
// displayed range. The gain found is the stage's, whatever the unit held.
// The calibration files are named after the serial number, 10001 on a
// fresh simulated unit.
TEST_F(SettingActionsSystem, GainAdjustmentFindsTheStageGainAndValidWritesBothFiles) {
    instrument_.PlaceFile("FlashDisk/Etal10001.bin", SkewedCalibration());
    instrument_.PlaceFile("FlashDisk/Etal10001_Fac.bin", SkewedCalibration());
    ASSERT_TRUE(instrument_.StartAndWaitReady());
    ASSERT_EQ(instrument_.Command("signal A1 dc 0.25").rfind("ok", 0), 0u);
    CommandLinkClient link(instrument_.Port(kLinkPort));
    ASSERT_TRUE(link.connected());
    ASSERT_TRUE(link.SendLine("MODE DIRect"));
    InstrumentEvents(link, InstrumentProcess::kWaitMs);
    ASSERT_TRUE(link.SendLine("ADJust:GAIn 1,9"));
    EXPECT_EQ(InstrumentEvents(link, 60000), 256) << instrument_.Log();
    EXPECT_EQ(link.Error(), 0);

    ASSERT_TRUE(link.SendLine("ADJust:VALid 1"));
    EXPECT_EQ(InstrumentEvents(link, InstrumentProcess::kWaitMs), 256);
    for (const char* name : {"FlashDisk/Etal10001.bin", "FlashDisk/Etal10001_Fac.bin"}) {
        // Each file once written with the new gain word.
        std::string image;
        instrument_.WaitUntil([&] {
            image = ReadFile(instrument_.root() / name);
            return image.size() == static_cast<size_t>(kCalibrationBytes) && GainWord(image, 8) != 45000;
        });
        ASSERT_EQ(image.size(), static_cast<size_t>(kCalibrationBytes)) << name;
        EXPECT_NEAR(GainWord(image, 8), kStageGainWord, 2) << name;
        EXPECT_EQ(GainWord(image, 7), 45000) << name << ": the other words stay";
    }
}

TEST_F(SettingActionsSystem, AdjustmentIsRefusedWhileRecording) {
    ASSERT_TRUE(instrument_.StartAndWaitReady());
    CommandLinkClient link(instrument_.Port(kLinkPort));
    ASSERT_TRUE(link.connected());
    ASSERT_TRUE(link.SendLine("MODE MEMory"));
    ASSERT_TRUE(link.SendLine("RECord ON"));
    InstrumentEvents(link, InstrumentProcess::kWaitMs);
    ASSERT_TRUE(link.SendLine("ADJust:GAIn 1,9"));
    // The run's own events (1 chart run, 32 run started, 128 trigger) may
    // come in between; the adjustment's are 256 and its failure bit 8.
    constexpr int kRunEvents = 1 | 32 | 128;
    EXPECT_EQ(InstrumentEvents(link, InstrumentProcess::kWaitMs) & ~kRunEvents, 264) << "refused at once";
    ASSERT_TRUE(link.SendLine("RECord OFF"));
    ASSERT_TRUE(link.SendLine("ADJust:PT100 0,100"));
    EXPECT_EQ(link.Error(), 3) << "channel number 0 names no channel";
}

}  // namespace
