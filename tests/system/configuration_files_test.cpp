// The configuration page and the file window as a user works them, by
// touches on the board socket from the home page: a configuration saved
// under a typed name and loaded back, and a file copied to the USB key.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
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
#include "tests/system/setup_offsets.h"
#include "tests/system/trace_png.h"

namespace {

using Lines = std::vector<std::string>;
constexpr int kLinkPort = 23;

using Lab = ScreenLab;

bool WaitFile(const std::filesystem::path& path, size_t size, int timeoutMs = InstrumentProcess::kWaitMs) {
    for (int waited = 0; waited <= timeoutMs; waited += 50) {
        std::error_code ignored;
        if (std::filesystem::exists(path) && std::filesystem::file_size(path, ignored) == size) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(ConfigurationByTouch, SaveUnderATypedNameThenLoadItBack) {
    Lab lab("config-save-load");
    ASSERT_TRUE(lab.process().StartAndWaitReady({"--screen", "none"}));
    ASSERT_EQ(lab.process().Command("page 2"), "ok page 2 Page_Home");
    ASSERT_TRUE(lab.WaitWindow("Page_Home", true));
    ASSERT_TRUE(lab.Tap("Page_Home", "btngrdPage_0"));
    ASSERT_TRUE(lab.process().WaitPage(3));
    ASSERT_TRUE(lab.WaitWindow("Page_Config", true));

    // Save: the file window, its name key, "a/b:c" on the keyboard.
    ASSERT_TRUE(lab.Tap("Page_Config", "btngrdConfig_2"));
    ASSERT_TRUE(lab.WaitWindow("Wnd_Fichier", true));
    ASSERT_TRUE(lab.Tap("Wnd_Fichier", "btngrdFichier_7"));
    ASSERT_TRUE(lab.WaitWindow("Wnd_Texte", true));
    ASSERT_TRUE(lab.Type("a/b:c"));
    ASSERT_TRUE(lab.Tap("Wnd_Texte", "btnTexteExit"));
    const std::filesystem::path saved = lab.process().root() / "SD card" / "a_b_c.cnf";
    ASSERT_TRUE(WaitFile(saved, kSetupSize));
    // The window lists what was saved.
    for (InstrumentProcess::Deadline until; until.Pending() && lab.Window("Wnd_Fichier").empty();)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    bool listed = false;
    for (InstrumentProcess::Deadline until; until.Pending() && !listed;) {
        for (const std::string& line : lab.Window("Wnd_Fichier")) listed = listed || line.find("\"a_b_c.cnf\"") != std::string::npos;
        if (!listed) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(listed);
    ASSERT_TRUE(lab.Tap("Wnd_Fichier", "btngrdFichier_11"));
    ASSERT_TRUE(lab.WaitWindow("Wnd_Fichier", false));

    // The image saved is the instrument's setup as the link reads it.
    {
        CommandLinkClient link(lab.process().Port(kLinkPort));
        ASSERT_TRUE(link.connected());
        const std::string image = link.ReadSetupImage();
        ASSERT_EQ(image.size(), kSetupSize);
        EXPECT_TRUE(ReadFile(saved) == image);
        // A change over the link, then the saved file loaded by touch.
        ASSERT_TRUE(link.SendLine("CHART:TITle 'changed'"));
        EXPECT_FALSE(link.ReadSetupImage() == image);
        ASSERT_TRUE(link.SendLine("*LOC"));
    }
    ASSERT_TRUE(lab.process().WaitPage(3));
    // Back in local mode the page takes touches again.
    ASSERT_TRUE(lab.process().WaitLocal());
    ASSERT_TRUE(lab.Tap("Page_Config", "btngrdConfig_1"));
    ASSERT_TRUE(lab.WaitWindow("Wnd_Fichier", true)) << lab.process().Status()["remote"];
    ASSERT_TRUE(lab.TapText("Wnd_Fichier", "a_b_c.cnf"));
    ASSERT_TRUE(lab.Tap("Wnd_Fichier", "btngrdFichier_6"));
    ASSERT_TRUE(lab.WaitWindow("Wnd_Attention", true));
    ASSERT_TRUE(lab.Tap("Wnd_Attention", "btngrdAttention_2"));
    ASSERT_TRUE(lab.process().WaitPage(3));
    // The loaded setup is applied by the main loop after the window closed.
    {
        CommandLinkClient link(lab.process().Port(kLinkPort));
        ASSERT_TRUE(link.connected());
        const std::string file = ReadFile(saved);
        std::string loaded;
        lab.process().WaitUntil([&] { return (loaded = link.ReadSetupImage()) == file; });
        EXPECT_TRUE(loaded == file);
    }
    EXPECT_EQ(lab.process().Stop(), 0) << lab.process().Log();
}

// The file window's copy of big.bin to the USB key, asked and confirmed.
void CopyBigFileByTouch(Lab& lab) {
    ASSERT_TRUE(lab.TapText("Wnd_Fichier", "big.bin"));
    ASSERT_TRUE(lab.Tap("Wnd_Fichier", "btngrdFichier_4"));
    ASSERT_TRUE(lab.WaitWindow("Wnd_Attention", true));
    ASSERT_TRUE(lab.Tap("Wnd_Attention", "btngrdAttention_2"));
}

// A started instrument with big.bin (these bytes) on the card, the USB key
// in and the file window of the configuration page open.
void OpenFileWindowOver(Lab& lab, const std::string& big) {
    lab.process().PlaceFile("SD card/big.bin", big);
    ASSERT_EQ(lab.process().Command("usb insert").rfind("ok", 0), 0u);
    ASSERT_EQ(lab.process().Command("page 3"), "ok page 3 Page_Config");
    ASSERT_TRUE(lab.WaitWindow("Page_Config", true));
    ASSERT_TRUE(lab.Tap("Page_Config", "btngrdConfig_2"));
    ASSERT_TRUE(lab.WaitWindow("Wnd_Fichier", true));
}

std::string BigFile(size_t size) {
    std::string big(size, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 2654435761u) >> 24);
    return big;
}

TEST(ConfigurationByTouch, AFileCopiedToTheUsbKeyArrivesWhole) {
    Lab lab("config-copy");
    ASSERT_TRUE(lab.process().StartAndWaitReady({"--screen", "none"}));
    const std::string big = BigFile(20 * 1024 * 1024);
    ASSERT_NO_FATAL_FAILURE(OpenFileWindowOver(lab, big));
    ASSERT_NO_FATAL_FAILURE(CopyBigFileByTouch(lab));
    const std::filesystem::path copied = lab.process().root() / "USB HD" / "big.bin";
    ASSERT_TRUE(WaitFile(copied, big.size(), 30000));
    EXPECT_TRUE(ReadFile(copied) == big);

    // Too small a key: "Disque plein", and no file.
    ASSERT_EQ(lab.process().Command("medium usb capacity 1000000").rfind("ok", 0), 0u);
    std::filesystem::remove(copied);
    for (InstrumentProcess::Deadline until; until.Pending() && !lab.Window("Wnd_Abort").empty();)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Whether the file window stayed is read once no window fades.
    ASSERT_TRUE(lab.process().WaitSettled());
    if (lab.Window("Wnd_Fichier").empty()) {
        ASSERT_TRUE(lab.Tap("Page_Config", "btngrdConfig_2"));
        ASSERT_TRUE(lab.WaitWindow("Wnd_Fichier", true));
    }
    ASSERT_NO_FATAL_FAILURE(CopyBigFileByTouch(lab));
    ASSERT_TRUE(lab.WaitWindow("Wnd_Erreur", true));
    bool full = false;
    for (const std::string& line : lab.Window("Wnd_Erreur")) full = full || line.find("Disque plein") != std::string::npos;
    EXPECT_TRUE(full);
    EXPECT_FALSE(std::filesystem::exists(copied));
    EXPECT_EQ(lab.process().Stop(), 0) << lab.process().Log();
}

// A key that takes a minute for one access stalls neither the tick nor the
// screen while the copy waits on it, and the file still arrives whole.
TEST(ConfigurationByTouch, ASlowKeyStallsNeitherTheTickNorTheScreenDuringACopy) {
    Lab lab("config-copy-slow");
    ASSERT_TRUE(lab.process().StartAndWaitReady({"--screen", "none"}));
    // Five chunks of the copy, each a few accesses of the key.
    const std::string big = BigFile(5 * 498000);
    ASSERT_EQ(lab.process().Command("medium usb latency 100").rfind("ok", 0), 0u);
    ASSERT_NO_FATAL_FAILURE(OpenFileWindowOver(lab, big));
    ASSERT_NO_FATAL_FAILURE(CopyBigFileByTouch(lab));
    const std::filesystem::path copied = lab.process().root() / "USB HD" / "big.bin";
    // The copy has begun its file: every access from now waits a minute.
    ASSERT_TRUE(lab.process().WaitUntil([&] { return std::filesystem::exists(copied); }));
    ASSERT_EQ(lab.process().Command("medium usb latency 60000").rfind("ok", 0), 0u);
    EXPECT_TRUE(lab.process().MovesOnWhileMediumWaits("usb_waiting", 10));
    ASSERT_EQ(lab.process().Command("medium usb latency off").rfind("ok", 0), 0u);
    ASSERT_TRUE(WaitFile(copied, big.size(), 30000));
    EXPECT_TRUE(ReadFile(copied) == big);
    EXPECT_EQ(lab.process().Stop(), 0) << lab.process().Log();
}

}  // namespace

namespace {

std::string RtcDate(InstrumentProcess& process) {
    const std::string answer = process.Command("rtc");  // "ok rtc 2031-05-06 07:08:09..."
    return answer.size() >= 23 ? answer.substr(7, 16) : answer;
}

bool OpenTimeWindow(Lab& lab) {
    if (lab.process().Command("page 3") != "ok page 3 Page_Config") return false;
    if (!lab.WaitWindow("Page_Config", true)) return false;
    return lab.Tap("Page_Config", "btngrdMisc_5") && lab.WaitWindow("Wnd_Time", true);
}

TEST(ConfigurationByTouch, TheDateByStepsReachesTheChipAndAnUntouchedWindowWritesNothing) {
    Lab lab("config-clock");
    ASSERT_TRUE(lab.process().StartAndWaitReady({"--screen", "none"}));
    // The chip set apart from the running clock: leaving untouched keeps it.
    ASSERT_EQ(lab.process().Command("rtc set 2031-05-06 07:08:09").substr(0, 23), "ok rtc 2031-05-06 07:08");
    ASSERT_TRUE(OpenTimeWindow(lab));
    ASSERT_TRUE(lab.Tap("Wnd_Time", "btnTimeExit"));
    ASSERT_TRUE(lab.WaitWindow("Wnd_Time", false));
    // A write to the chip would be the main loop's: a pass later there is none.
    ASSERT_TRUE(lab.process().WaitLoopPasses());
    EXPECT_EQ(RtcDate(lab.process()).substr(0, 13), "2031-05-06 07");
    EXPECT_EQ(lab.process().Stop(), 0) << lab.process().Log();

    // 28 February 2028 at start; one day up gives the leap day on the chip.
    ASSERT_TRUE(lab.process().StartAndWaitReady({"--screen", "none"}));
    ASSERT_EQ(lab.process().Command("rtc set 2028-02-28 10:20:30").rfind("ok", 0), 0u);
    EXPECT_EQ(lab.process().Stop(), 0) << lab.process().Log();
    ASSERT_TRUE(lab.process().StartAndWaitReady({"--screen", "none"}));
    ASSERT_EQ(lab.process().Status()["clock"].substr(0, 10), "2028-02-28");
    ASSERT_TRUE(OpenTimeWindow(lab));
    ASSERT_TRUE(lab.Tap("Wnd_Time", "rbtngrdDate_2"));
    ASSERT_TRUE(lab.Tap("Wnd_Time", "btnTimeExit"));
    ASSERT_TRUE(lab.WaitWindow("Wnd_Time", false));
    std::string date;
    for (InstrumentProcess::Deadline until; until.Pending() && date.substr(0, 10) != "2028-02-29";) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        date = RtcDate(lab.process());
    }
    EXPECT_EQ(date.substr(0, 13), "2028-02-29 10") << date;
    // The running clock is set beside the chip, on its own path.
    EXPECT_TRUE(lab.process().WaitUntil([&] { return lab.process().Status()["clock"].substr(0, 10) == "2028-02-29"; }))
        << lab.process().Status()["clock"];
    EXPECT_EQ(lab.process().Stop(), 0) << lab.process().Log();
}

TEST(ConfigurationByTouch, GermanByItsFlagRenamesThePage) {
    Lab lab("config-language");
    ASSERT_TRUE(lab.process().StartAndWaitReady({"--screen", "none"}));
    ASSERT_EQ(lab.process().Command("page 3"), "ok page 3 Page_Config");
    ASSERT_TRUE(lab.WaitWindow("Page_Config", true));
    ASSERT_TRUE(lab.Tap("Page_Config", "btngrdMisc_1"));
    ASSERT_TRUE(lab.WaitWindow("Wnd_Langue", true));
    ASSERT_TRUE(lab.Tap("Wnd_Langue", "btngrdLangue_2"));
    ASSERT_TRUE(lab.WaitWindow("Wnd_Langue", false));
    bool german = false;
    for (InstrumentProcess::Deadline until; until.Pending() && !german;) {
        const Lines page = lab.Window("Page_Config");
        bool sprache = false, konfiguration = false, langue = false;
        for (const std::string& line : page) {
            sprache = sprache || line.find("\"Sprache\"") != std::string::npos;
            konfiguration = konfiguration || line.find("\"Konfiguration\"") != std::string::npos;
            langue = langue || line.find("\"Langue\"") != std::string::npos;
        }
        german = sprache && konfiguration && !langue;
        if (!german) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(german);
    EXPECT_EQ(lab.process().Stop(), 0) << lab.process().Log();
}

}  // namespace

namespace {

// How many pixels of the capture inside the element's box are near rgb.
int PixelsNear(const Image& image, const std::string& line, uint32_t rgb) {
    int x = 0, y = 0, w = 0, h = 0;
    const size_t at = line.rfind(" @");
    if (at == std::string::npos || std::sscanf(line.c_str() + at, " @%d,%d,%d,%d", &x, &y, &w, &h) != 4) return 0;
    int near = 0;
    for (int row = y; row < y + h && row < image.height; ++row) {
        for (int column = x; column < x + w && column < image.width; ++column) {
            const uint32_t p = image.At(column, row);
            int far = 0;
            for (int shift : {0, 8, 16}) far = std::max(far, std::abs(int(p >> shift & 0xFF) - int(rgb >> shift & 0xFF)));
            near += far <= 12;
        }
    }
    return near;
}

}  // namespace

TEST(ConfigurationByTouch, TheFileListShowsTheIconOfEachFileKind) {
    Lab lab("config-file-icons");
    // The kinds by their names; a capital REC is no recording.
    struct Kind {
        const char* file;
        uint32_t colour;  // one the icon is painted with, 0xRRGGBB
    };
    const Kind kinds[] = {{"a.cnf", 0xC48C50}, {"b.rec", 0xDC2828}, {"c.Rec", 0xFFD200},
                          {"d.jpeg", 0x3CA03C}, {"e.REC", 0x3C9FFF}, {"f", 0x3C9FFF}};
    for (const Kind& kind : kinds) lab.process().PlaceFile(std::string("SD card/") + kind.file, "x");
    ASSERT_TRUE(lab.process().StartAndWaitReady({"--screen", "none"}));
    // The flash disk holds the pictures as the instrument's image does.
    for (const char* name : {"photo", "package_utilities", "grapheft", "ModeEPA", "interrogation"}) {
        const Image picture = ReadPng((lab.process().root() / "FlashDisk" / "Pictures" / (std::string(name) + ".png")).string());
        EXPECT_EQ(picture.width, 64) << name;
    }
    ASSERT_EQ(lab.process().Command("page 3"), "ok page 3 Page_Config");
    ASSERT_TRUE(lab.WaitWindow("Page_Config", true));
    ASSERT_TRUE(lab.Tap("Page_Config", "btngrdConfig_1"));
    ASSERT_TRUE(lab.WaitWindow("Wnd_Fichier", true));
    // The window is captured once it has faded in: its colours are whole.
    ASSERT_TRUE(lab.process().WaitSettled());
    const std::string png = (lab.process().root() / "files.png").string();
    ASSERT_EQ(lab.process().Command("screen " + png), "ok " + png);
    const Image shot = ReadPng(png);
    const Lines window = lab.Window("Wnd_Fichier");
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.file);
        // The item's icon is the image just before its name.
        std::string icon;
        for (size_t i = 1; i < window.size() && icon.empty(); ++i) {
            if (window[i].find("\"" + std::string(kind.file) + "\"") != std::string::npos &&
                window[i - 1].find(" Image ") != std::string::npos)
                icon = window[i - 1];
        }
        ASSERT_FALSE(icon.empty());
        EXPECT_GT(PixelsNear(shot, icon, kind.colour), 40) << icon;
    }
}
