// The service screens by touch, as a lab works them: the supplementary
// window from the configuration page, the recorder lock with its countdown
// and unlock presses (and the keyboard lock of the command link meanwhile),
// the test pattern through the marker on the USB key with the high-resolution
// counter moved ahead, and the adjustment page's service settings and files.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/system/command_link_client.h"
#include "tests/system/file_bytes.h"
#include "tests/system/instrument_harness.h"
#include "tests/system/trace_png.h"

namespace {

using Lines = std::vector<std::string>;
constexpr int kLinkPort = 23;

void Pause(int ms = 150) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string LineOf(const Lines& tree, const std::string& name) {
    for (const std::string& line : tree)
        if (line.find(" " + name + " ") != std::string::npos) return line;
    return "";
}
int CountOf(const Lines& tree, const std::string& name) {
    int n = 0;
    for (const std::string& line : tree) n += line.find(" " + name + " ") != std::string::npos;
    return n;
}
bool TreeHas(const Lines& tree, const std::string& text) {
    for (const std::string& line : tree)
        if (line.find(text) != std::string::npos) return true;
    return false;
}
class SystemServiceScreens : public ::testing::Test {
protected:
    void Start(const std::string& board = "") {
        if (!board.empty()) instrument_.PlaceFile("board.json", board);
        ASSERT_TRUE(instrument_.StartAndWaitReady({"--screen", "none"}));
        ASSERT_TRUE(instrument_.WaitPage(10));
        ASSERT_TRUE(instrument_.WaitLoopPasses());
        link_ = std::make_unique<CommandLinkClient>(instrument_.Port(kLinkPort));
        ASSERT_TRUE(link_->connected());
        Local();
    }
    void Local() {
        ASSERT_TRUE(link_->Local());
        ASSERT_TRUE(instrument_.WaitLocal());
    }
    void TearDown() override {
        link_.reset();
        if (instrument_.Running()) {
            EXPECT_EQ(instrument_.Stop(), 0) << instrument_.Log();
        }
    }
    bool WaitFor(const std::string& name, bool shown = true, int ms = InstrumentProcess::kWaitMs) {
        return instrument_.WaitUntil([&] { return (LineOf(instrument_.ListCommand("tree"), name) != "") == shown; },
                                     ms);
    }
    bool Tap(const std::string& name) { return instrument_.TapWhenShown(name); }
    // Touches the middle of a tree line's box at once (no tree lookup).
    bool TouchLine(const std::string& line) { return instrument_.TapLine(line); }
    void OpenSupplementary() {
        ASSERT_EQ(instrument_.Command("page 3"), "ok page 3 Page_Config");
        ASSERT_TRUE(Tap("btngrdMisc_7"));
        ASSERT_TRUE(WaitFor("grdSuppl")) << Dump();
    }
    // The whole status, tree and messages, for a failure's message.
    std::string Dump() {
        std::string all = instrument_.Command("status") + "\n";
        for (const std::string& line : instrument_.ListCommand("tree")) all += line + "\n";
        for (const std::string& line : instrument_.ListCommand("messages")) all += "message " + line + "\n";
        return all;
    }
    // The shown line of the element, once a finger can reach it.
    std::string WhenShown(const std::string& name) {
        std::string line;
        instrument_.WaitUntil([&] { return !(line = instrument_.ShownLine(name)).empty(); });
        return line;
    }
    // The melody ids started since the last call.
    std::vector<std::pair<int, long>> Melodies() {
        std::vector<std::pair<int, long>> out;
        for (const std::string& line : instrument_.ListCommand("melodies")) {
            int id = 0;
            long tick = 0;
            if (std::sscanf(line.c_str(), "%d %ld", &id, &tick) == 2) out.push_back({id, tick});
        }
        return out;
    }
    void ConfirmLock() {
        OpenSupplementary();
        ASSERT_TRUE(Tap("btngrdSuppl_1"));
        ASSERT_TRUE(Tap("btngrdAttention_2"));
    }

    InstrumentProcess instrument_;
    std::unique_ptr<CommandLinkClient> link_;
};

TEST_F(SystemServiceScreens, TheLockBeepsNineTimesThenTakesEveryTouchUntilFiveQuickPresses) {
    Start();
    OpenSupplementary();
    // A key click is the melody the lock beeps with, and the player starts
    // a click some time after its touch: the clicks go off first, and the
    // count starts once the player has taken the last one asked.
    ASSERT_TRUE(Tap("chkgrdSuppl_0"));
    ASSERT_TRUE(WaitFor("chkgrdSuppl_0 visible unchecked"));
    ASSERT_TRUE(instrument_.WaitStatus("melody_request", "0"));
    Melodies();
    ASSERT_TRUE(Tap("btngrdSuppl_1"));
    ASSERT_TRUE(Tap("btngrdAttention_2"));
    ASSERT_TRUE(WaitFor("grdVerrouillage"));
    // A beep is asked on the window's timer and started by the melody
    // player after it: the last may be started after the window stands.
    std::vector<long> beeps;
    instrument_.WaitUntil([&] {
        for (const auto& [id, tick] : Melodies())
            if (id == 6) beeps.push_back(tick);
        return beeps.size() >= 9;
    });
    ASSERT_EQ(beeps.size(), 9u);
    for (size_t i = 1; i < beeps.size(); ++i) {
        EXPECT_GT(beeps[i] - beeps[i - 1], 700) << i;
        EXPECT_LT(beeps[i] - beeps[i - 1], 1400) << i;
    }
    EXPECT_EQ(instrument_.Status()["locked"], "1");
    // A touch elsewhere reaches nothing under the lock window, once it
    // stands: the window's backdrop stops it, and the board says so.
    ASSERT_TRUE(instrument_.WaitSettled());
    ASSERT_EQ(instrument_.Command("touch down 450 300"), "ok touch down 450 300 refused");
    instrument_.Command("touch up");
    EXPECT_TRUE(instrument_.WaitLoopPasses()) << "a pass later nothing has moved";
    EXPECT_EQ(instrument_.Status()["page"], "3");
    EXPECT_EQ(instrument_.Status()["locked"], "1");
    // The window's key is pressed where it stands once laid out.
    const std::string button = WhenShown("btngrdVerrouillage_0");
    ASSERT_NE(button, "");
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(TouchLine(button));
    // The lock's own time: a pause of two seconds starts the count again.
    Pause(2000);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(TouchLine(button));
    EXPECT_EQ(instrument_.Status()["locked"], "1") << "four, a pause, four: still locked";
    ASSERT_TRUE(TouchLine(button));
    EXPECT_TRUE(WaitFor("grdVerrouillage", false));
    EXPECT_EQ(instrument_.Status()["locked"], "0");
    // The next lock unlocks by five presses at once, without a pause first.
    ConfirmLock();
    ASSERT_TRUE(WaitFor("grdVerrouillage"));
    const std::string again = WhenShown("btngrdVerrouillage_0");
    ASSERT_NE(again, "");
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(TouchLine(again));
    EXPECT_TRUE(WaitFor("grdVerrouillage", false));
    EXPECT_EQ(instrument_.Status()["locked"], "0");
}

TEST_F(SystemServiceScreens, AKeyboardLockDuringTheCountdownGivesOneLockWindowAndARestartIsUnlocked) {
    Start();
    ConfirmLock();
    // The lock's own ten-second countdown: the keyboard lock comes during it.
    Pause(4000);
    ASSERT_TRUE(link_->SendLine("*REM"));
    ASSERT_TRUE(link_->SendLine("KEYBlock ON"));
    ASSERT_TRUE(WaitFor("grdVerrouillage"));
    Pause(8000);  // past the countdown's tenth tick
    EXPECT_EQ(CountOf(instrument_.ListCommand("tree"), "grdVerrouillage"), 1);
    EXPECT_EQ(instrument_.Status()["locked"], "1");
    ASSERT_TRUE(link_->SendLine("KEYBlock OFF"));
    EXPECT_TRUE(WaitFor("grdVerrouillage", false));
    EXPECT_EQ(instrument_.Status()["locked"], "0");
    // Locked again, then switched off: the next start is unlocked.
    ASSERT_TRUE(link_->SendLine("KEYBlock ON"));
    ASSERT_TRUE(WaitFor("grdVerrouillage"));
    link_.reset();
    ASSERT_EQ(instrument_.Stop(), 0);
    ASSERT_TRUE(instrument_.StartAndWaitReady({"--screen", "none"}));
    ASSERT_TRUE(instrument_.WaitPage(10));
    EXPECT_EQ(instrument_.Status()["locked"], "0");
    EXPECT_EQ(LineOf(instrument_.ListCommand("tree"), "grdVerrouillage"), "");
}

TEST_F(SystemServiceScreens, TheMarkerOnTheKeyLeadsToTheTestPatternGreyAtFourHours) {
    std::filesystem::create_directories(instrument_.root() / "USB HD" / "ecrandamiers");
    Start();
    OpenSupplementary();
    ASSERT_TRUE(Tap("btngrdSuppl_7"));
    ASSERT_TRUE(instrument_.WaitPage(18));
    const std::string shot = (instrument_.root() / "pattern.png").string();
    ASSERT_EQ(instrument_.Command("perfcounter advance 14398"), "ok perfcounter advanced 14398");
    Image image;
    const auto shownAt = [&](uint32_t colour) {
        return instrument_.WaitUntil([&] {
            if (instrument_.Command("screen " + shot).rfind("ok", 0) != 0) return false;
            image = ReadPng(shot);
            return image.width == 1024 && image.At(25, 25) == colour;
        });
    };
    shownAt(0xFFFFFFu);
    ASSERT_EQ(image.width, 1024);
    EXPECT_EQ(image.At(25, 25), 0xFFFFFFu) << "the checkerboard at 14,399 s";
    EXPECT_EQ(image.At(75, 25), 0x000000u);
    ASSERT_EQ(instrument_.Command("perfcounter advance 2"), "ok perfcounter advanced 2");
    shownAt(0x7F7F7Fu);
    EXPECT_EQ(image.At(25, 25), 0x7F7F7Fu) << "grey from 14,400 s";
    EXPECT_EQ(image.At(75, 25), 0x7F7F7Fu);
    Melodies();
    ASSERT_EQ(instrument_.Command("perfcounter advance 290"), "ok perfcounter advanced 290");
    // The test's own second: no end melody may come in it.
    Pause(1200);
    for (const auto& [id, tick] : Melodies()) EXPECT_NE(id, 11) << "not before 14,701 s";
    ASSERT_EQ(instrument_.Command("perfcounter advance 20"), "ok perfcounter advanced 20");
    int ends = 0;
    instrument_.WaitUntil([&] {
        for (const auto& [id, tick] : Melodies()) ends += id == 11;
        return ends >= 2;
    });
    EXPECT_GE(ends, 2) << "the end-of-test melody every second";
}

TEST_F(SystemServiceScreens, WithoutTheMarkerTheStartScreenButtonShowsTheCover) {
    Start();
    OpenSupplementary();
    ASSERT_TRUE(Tap("btngrdSuppl_7"));
    EXPECT_TRUE(instrument_.WaitPage(1));
}

TEST_F(SystemServiceScreens, TheAdjustmentPageSetsTheBatteryAndReadsTheDiagnostics) {
    Start(R"({"soc": {"cpu": 52, "sys": 41}, "battery_mv": 12000})");
    EXPECT_EQ(instrument_.Command("soc sys 40"), "ok sys=40");
    OpenSupplementary();
    ASSERT_TRUE(Tap("btngrdSuppl_3"));
    ASSERT_TRUE(Tap("btngrdAjustage_2"));
    ASSERT_TRUE(instrument_.WaitPage(12));
    // Reset Sniffer: the counters' file is written at once.
    std::filesystem::remove(instrument_.root() / "FlashDisk" / "Sniffeur.bin");
    ASSERT_TRUE(Tap("btngrdAjust_22"));
    const std::string counters = ReadFile(instrument_.root() / "FlashDisk" / "Sniffeur.bin");
    ASSERT_EQ(counters.size(), 24u);
    uint32_t poweredOn = 1;
    std::memcpy(&poweredOn, counters.data(), 4);
    EXPECT_LE(poweredOn, 1u);
    // Diagnostics: the two sensors.
    ASSERT_TRUE(Tap("btngrdAjust_18"));
    ASSERT_TRUE(WaitFor("grdInfo"));
    const Lines tree = instrument_.ListCommand("tree");
    EXPECT_TRUE(TreeHas(tree, "CPU =: 52")) << LineOf(tree, "grdInfo");
    EXPECT_TRUE(TreeHas(tree, "SYS =: 40"));
    EXPECT_TRUE(TreeHas(tree, "T1 = filtre:"));
    EXPECT_FALSE(TreeHas(tree, " clipped @"));
}

// A calibration image: every gain word `gain`, offsets 0, references 50000.
std::string CalibrationImage(int gain) {
    std::string image(92, '\0');
    for (int k = 0; k < 19; ++k) {
        image[2 * k] = static_cast<char>(gain & 0xFF);
        image[2 * k + 1] = static_cast<char>(gain >> 8);
    }
    for (int r = 0; r < 8; ++r) {
        image[76 + 2 * r] = static_cast<char>(50000 & 0xFF);
        image[76 + 2 * r + 1] = static_cast<char>(50000 >> 8);
    }
    return image;
}
int GainWord(const std::string& image, int k) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(image.data()) + 2 * k;
    return bytes[0] | bytes[1] << 8;
}

// The calibration files are named after the serial number, 10001 on a
// fresh simulated unit.
TEST_F(SystemServiceScreens, AGainAdjustmentOfOneChannelIsRunFromThePageAndSaved) {
    instrument_.PlaceFile("FlashDisk/Etal10001.bin", CalibrationImage(45000));
    instrument_.PlaceFile("FlashDisk/Etal10001_Fac.bin", CalibrationImage(45000));
    Start();
    ASSERT_EQ(instrument_.Command("signal A1 dc 0.5").rfind("ok", 0), 0u);
    ASSERT_EQ(instrument_.Command("page 12"), "ok page 12 Page_Ajustage");
    ASSERT_TRUE(Tap("rbtgrdAjust_1"));  // one channel
    ASSERT_TRUE(Tap("rbtgrdAjust_3"));  // gain, 1 mV
    for (int step = 1; step < 10; ++step) ASSERT_TRUE(Tap("rbtngrdAjust_14"));
    const Lines page = instrument_.ListCommand("tree");
    ASSERT_TRUE(TreeHas(page, "Calibrateur  0.5V")) << [&] {
        std::string all;
        for (const std::string& line : page)
            if (line.find("Calibr") != std::string::npos) all += line + "\n";
        return all;
    }();
    ASSERT_TRUE(Tap("btngrdAjust_17"));
    ASSERT_TRUE(WaitFor("grdEtalonnage"));
    ASSERT_TRUE(WaitFor("grdInfo", true, 90000)) << instrument_.Log();
    Lines tree = instrument_.ListCommand("tree");
    EXPECT_TRUE(TreeHas(tree, "Ajustage effectu")) << LineOf(tree, "grdInfo");
    EXPECT_EQ(LineOf(tree, "grdEtalonnage"), "") << "the run's window is gone";
    // The coefficients are stored by the main loop after the window is
    // gone, and the page's table is refreshed from them after that.
    std::string user;
    instrument_.WaitUntil([&] {
        user = ReadFile(instrument_.root() / "FlashDisk/Etal10001.bin");
        return user.size() == 92u && GainWord(user, 9) != 45000;
    });
    ASSERT_EQ(user.size(), 92u);
    const int word = GainWord(user, 9);  // the 1 V range
    EXPECT_NEAR(word, 52429, 2);
    EXPECT_EQ(GainWord(user, 8), 45000) << "the other ranges keep theirs";
    EXPECT_TRUE(instrument_.WaitTreeHas("\"" + std::to_string(word) + "\"")) << "the gain cell of 1 V";
}

TEST_F(SystemServiceScreens, TheFactoryRestoreReplacesTheUserFileThenSaysSo) {
    instrument_.PlaceFile("FlashDisk/Etal10001.bin", CalibrationImage(47000));
    instrument_.PlaceFile("FlashDisk/Etal10001_Fac.bin", CalibrationImage(51000));
    Start();
    OpenSupplementary();
    ASSERT_TRUE(Tap("btngrdSuppl_3"));
    ASSERT_TRUE(Tap("btngrdAjustage_0"));
    ASSERT_TRUE(Tap("btngrdAttention_2"));
    ASSERT_TRUE(WaitFor("grdInfo"));
    EXPECT_TRUE(TreeHas(instrument_.ListCommand("tree"), "coefficients effectu"));
    EXPECT_EQ(ReadFile(instrument_.root() / "FlashDisk/Etal10001.bin"),
              ReadFile(instrument_.root() / "FlashDisk/Etal10001_Fac.bin"));
}

TEST_F(SystemServiceScreens, TheBrightnessWindowOfTheSupplementarySettingsSetsTheBacklight) {
    Start();
    OpenSupplementary();
    ASSERT_TRUE(Tap("btngrdSuppl_6"));
    // The slider is read where it stands once laid out, and touched once the
    // window has faded in.
    const std::string slider = WhenShown("sldLumin");
    ASSERT_NE(slider, "") << Dump();
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(std::sscanf(slider.c_str() + slider.rfind(" @"), " @%d,%d,%d,%d", &x, &y, &w, &h), 4) << slider;
    // The finger at the slider's left end: its lowest level, 1.
    ASSERT_TRUE(instrument_.TapAt(x + 1, y + h / 2));
    EXPECT_TRUE(instrument_.WaitStatus("backlight", "2")) << "level 1 drives the register's floor";
}

}  // namespace
