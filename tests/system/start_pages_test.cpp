// The first screens as a user meets them: the cover page at power-on, the
// start page five seconds later, the home page and its buttons, and the
// status bar's battery, remote state, capture and record keys, all by
// touch through the board.
#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/system/command_link_client.h"
#include "tests/system/instrument_harness.h"
#include "tests/system/setup_offsets.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;


// Writes value over four bytes already in the string, lowest byte first: 0xFFE becomes FE 0F 00
// 00. The string is not grown, so the caller must know that offset + 3 lies inside it; the alarm
// test checks the setup's size first.
void PutWord32(std::string* bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) (*bytes)[offset + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// The colour (0xRRGGBB) of one pixel of a PNG.
uint32_t PixelOf(const std::string& path, int x, int y) {
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    // What a caller gets when the PNG cannot be read. A colour that was read is masked to 24 bits,
    // so this value can never be mistaken for one.
    uint32_t colour = 0xFFFFFFFF;
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        const unsigned char* data = cairo_image_surface_get_data(image);
        // Rows lie a stride apart, which may be more than width times 4, so y steps by stride and
        // x by four bytes. The mask drops the top byte of the pixel word. x and y must lie inside
        // the image.
        colour = *reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(image) + x * 4) & 0xFFFFFF;
    }
    // Cairo returns a surface object even when loading fails, so it is released on both paths.
    cairo_surface_destroy(image);
    return colour;
}

// A file that cannot be opened gives an empty string, not an error. Callers therefore check the
// size or compare the contents.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Returns the first line that holds name between two spaces, so that btngrdStatus_4 would not
// match btngrdStatus_42. With no such line the result is empty, and a search for " visible " or "
// collapsed " in it then finds nothing.
std::string LineOf(const Lines& tree, const std::string& name) {
    for (const std::string& line : tree)
        if (line.find(" " + name + " ") != std::string::npos) return line;
    return "";
}

// Matches any part of a line. Tests that begin their text with a quote mark pin the start of the
// shown string, and those that leave out the closing quote allow more to follow.
bool Contains(const Lines& tree, const std::string& text) {
    for (const std::string& line : tree)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// One instrument and the questions the tests put to it. The process object outlives a Stop, so a
// test can stop the instrument, change files under the same root and call Start again.
class Screens {
public:
    explicit Screens(const char* name) : process_(name) {}
    InstrumentProcess& process() { return process_; }
    bool Start() { return process_.StartAndWaitReady({"--screen", "none"}); }

    // Each call asks the instrument afresh. Checks that belong together should use one saved
    // result, or the screen may change between them.
    Lines Tree() { return process_.ListCommand("tree"); }
    // A status without a page entry gives an empty string here, which atoi turns into 0.
    int Page() { return std::atoi(process_.Status()["page"].c_str()); }
    // Waits until the tree shows text (or no longer does).
    bool WaitText(const std::string& text, bool shown = true, int timeoutMs = InstrumentProcess::kWaitMs) {
        // The tree is read before the deadline is looked at, so even a timeout of 0 gets one look.
        // With shown false the same loop waits for the text to go away.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        do {
            if (Contains(Tree(), text) == shown) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }
    bool WaitPage(int page, int timeoutMs = InstrumentProcess::kWaitMs) { return process_.WaitPage(page, timeoutMs); }
    // Touches the middle of the named element, which must be shown.
    ::testing::AssertionResult Touch(const std::string& name) { return process_.TouchElement(name); }

private:
    InstrumentProcess process_;
};

TEST(StartPagesSystem, TheCoverShowsItsTextsThenTheStartPageOfTheSetup) {
    Screens screens("cover");
    ASSERT_TRUE(screens.Start());
    // Read straight after the start, because the cover gives way to the start page after a few
    // seconds. The checks on the cover's texts all use this one copy.
    Lines tree = screens.Tree();
    EXPECT_TRUE(Contains(tree, "\"QES580\""));
    EXPECT_TRUE(Contains(tree, "\"Nombre de Voies : 200\""));
    EXPECT_TRUE(Contains(tree, "\"Version : "));
    EXPECT_TRUE(Contains(tree, "\"Numéro de série 10001\"")) << "the simulated unit's own";
    EXPECT_FALSE(Contains(tree, "Erreurs Numéro de série")) << "a fresh unit comes with its ConfApp.bin";
    EXPECT_FALSE(Contains(tree, "Fichier manquant")) << "and with its chart font";
    // Codes 32 to 255 are 224 characters, and at 64 bytes each the file is 14336 bytes long.
    EXPECT_EQ(fs::file_size(screens.process().root() / "FlashDisk/police.bin"), 224u * 64u) << "codes 32 to 255";
    ASSERT_TRUE(screens.WaitPage(10)) << "display view 0: the F(t) page";
    const std::string shell = screens.process().Status()["shell"];
    // rfind from position 0 is a test for a prefix: the shell text may go on after it, but must
    // begin with it.
    EXPECT_EQ(shell.rfind("\\windows\\explorer.exe,\\Windows\\WCELOAD.EXE?/noui+/noaskdest+/nodelete+", 0), 0u)
        << shell;
    ASSERT_EQ(screens.process().Stop(), 0);

    // Display view 0 was covered by the first start above; these are the other two, each with the
    // page it must open.
    for (const auto& [view, page] : {std::pair<char, int>{1, 9}, {2, 11}}) {
        // Read only after Stop, since the instrument saves its settings when it shuts down and an
        // edit made while it runs could be overwritten.
        std::string setup = ReadBytes(screens.process().root() / "FlashDisk/qes580.cnf");
        ASSERT_EQ(setup.size(), kSetupSize);
        setup[kChartKind] = view;
        screens.process().PlaceFile("FlashDisk/qes580.cnf", setup);
        ASSERT_TRUE(screens.Start());
        EXPECT_EQ(screens.Tree().front().rfind("0 Page_Garde ", 0), 0u) << "the cover first";
        // The view is a char holding 1 or 2, so it is printed as an int to be readable.
        EXPECT_TRUE(screens.WaitPage(page)) << int(view);
        ASSERT_EQ(screens.process().Stop(), 0);
    }
}

TEST(StartPagesSystem, TheMenuKeyReachesTheHomePageAndEachButtonItsPage) {
    Screens screens("home");
    ASSERT_TRUE(screens.Start());
    ASSERT_TRUE(screens.WaitPage(10));
    const std::pair<const char*, int> buttons[] = {{"btngrdPage_0", 3}, {"btngrdPage_1", 4}, {"btngrdPage_2", 5},
                                                   {"btngrdPage_3", 6}, {"btngrdVisu_0", 9}, {"btngrdVisu_1", 10},
                                                   {"btngrdVisu_2", 11}};
    for (const auto& [button, page] : buttons) {
        // Every round goes back to the home page first, because the previous button has left the
        // instrument on its own page. The first round starts from page 10.
        ASSERT_TRUE(screens.Touch("btngrdStatus_38"));
        ASSERT_TRUE(screens.WaitPage(2)) << "the menu key on page " << screens.Page();
        Lines tree = screens.Tree();
        EXPECT_EQ(LineOf(tree, "btngrdStatus_38").find(" visible "), std::string::npos) << "no menu key at home";
        ASSERT_TRUE(screens.Touch(button));
        EXPECT_TRUE(screens.WaitPage(page)) << button;
    }
    EXPECT_EQ(screens.process().Stop(), 0) << screens.process().Log();
}

TEST(StartPagesSystem, TheBatteryGaugeFollowsTheSupply) {
    Screens screens("battery");
    // Serial 12345, the battery fitted.
    screens.process().PlaceFile("FlashDisk/ConfApp.bin", std::string("\x39\x30\x0A\x00\x01\x00", 6));
    // ConfApp.bin has to be in place before this start. Its length of 6 is given explicitly
    // because the bytes contain zeros, and a plain C string would end after the first three.
    ASSERT_TRUE(screens.Start());
    ASSERT_TRUE(screens.WaitPage(10));
    // The 14100 between the two lower voltages is needed for the step size: from 11250 straight to
    // 10400 is only 850 mV, while from 14100 it is 3700 mV.
    struct Case {
        int millivolts;
        const char* value;
        bool charging;
    };
    // Each step is more than a volt, which the monitor's filter takes at once.
    for (const Case& c : {Case{14100, "value=100", true}, Case{11250, "value=50", false},
                          Case{14100, "value=100", true}, Case{10400, "value=13", false}}) {
        ASSERT_EQ(screens.process().Command("battery " + std::to_string(c.millivolts)).rfind("ok", 0), 0u);
        std::string bar;
        for (InstrumentProcess::Deadline until; until.Pending();) {
            Lines tree = screens.Tree();
            const size_t at = LineOf(tree, "grdBatterie").empty() ? 0 : 1;
            // Emptied on each pass, so an earlier reading cannot satisfy the test when the grid is
            // absent. The gauge and picture lines are joined from one tree, so both describe the
            // same moment.
            bar.clear();
            for (size_t k = 0; at && k < tree.size(); ++k)
                if (tree[k].find(" grdBatterie ") != std::string::npos) bar = tree[k + 2] + "|" + tree[k + 3];
            // The gauge and the charging picture are read once both show the supply.
            if (bar.find(std::string(" ") + c.value + " ") != std::string::npos &&
                (bar.find("Image - visible") != std::string::npos) == c.charging)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // The loop may also end by running out of time, so its two conditions are checked again
        // here, with the last reading in the message.
        EXPECT_NE(bar.find(std::string(" ") + c.value + " "), std::string::npos) << c.millivolts << ": " << bar;
        EXPECT_EQ(bar.find("Image - visible") != std::string::npos, c.charging) << c.millivolts << ": " << bar;
    }
    EXPECT_TRUE(Contains(screens.Tree(), "\"Numéro de série") == false) << "the cover is gone";
    EXPECT_EQ(screens.process().Stop(), 0) << screens.process().Log();
}

TEST(StartPagesSystem, RemoteModeShowsLocalAndTheLastErrorAndTheLocalKeyEndsIt) {
    Screens screens("remote");
    ASSERT_TRUE(screens.Start());
    ASSERT_TRUE(screens.WaitPage(10));
    // The link stays open to the end of the test, so it is the key, and not a disconnection, that
    // must end the remote mode.
    CommandLinkClient link(screens.process().Port(23));
    ASSERT_TRUE(link.connected());
    ASSERT_TRUE(screens.WaitText("\"Local\""));
    ASSERT_TRUE(link.Send("NOSUCHWORD 12\n"));
    ASSERT_TRUE(screens.WaitText("\"Unknown keyword NOSUCHWORD 12")) << "the error and its command";
    ASSERT_TRUE(screens.Touch("btngrdStatus_42"));
    bool local = false;
    for (InstrumentProcess::Deadline until; until.Pending() && !local;) {
        const Lines tree = screens.Tree();
        // Both must hold in the same pass: the key hidden on the screen and the remote mode off in
        // the status.
        local = LineOf(tree, "btngrdStatus_42").find(" collapsed ") != std::string::npos &&
                screens.process().Status()["remote"] == "0";
        if (!local) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(local) << "the key is gone with the remote mode";
    // The error's text may remain in the tree after the remote mode ends; what counts is that
    // every line still holding it is collapsed.
    for (const std::string& line : screens.Tree()) {
        if (line.find("Unknown keyword") != std::string::npos) {
            EXPECT_NE(line.find(" collapsed "), std::string::npos) << line;
        }
    }
    EXPECT_EQ(screens.process().Stop(), 0) << screens.process().Log();
}

TEST(StartPagesSystem, TheCaptureKeyNumbersItsFilesAndFollowsTheUsbKey) {
    Screens screens("capture_key");
    ASSERT_TRUE(screens.Start());
    ASSERT_TRUE(screens.WaitPage(10));
    ASSERT_TRUE(screens.Touch("btngrdStatus_27"));
    ASSERT_TRUE(screens.WaitText("BMP0000.bmp"));
    const std::string bytes = ReadBytes(screens.process().root() / "SD card/FolderBMP/BMP0000.bmp");
    // 54 bytes of header and 2457600 of pixels, which at 4 bytes each are 614400 pixels.
    ASSERT_EQ(bytes.size(), 2457654u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    // The cast keeps the comparison unsigned, as char may be signed. Only the low byte of the
    // header field is looked at, enough for 54.
    EXPECT_EQ(static_cast<uint8_t>(bytes[10]), 54) << "pixels at 54";
    EXPECT_EQ(static_cast<uint8_t>(bytes[28]), 32) << "32 bits a pixel";
    // Touching the message closes it. The test waits until it is gone before using the capture key
    // again.
    ASSERT_TRUE(screens.Touch("btnInfo"));
    ASSERT_TRUE(screens.WaitText("BMP0000.bmp", false));

    // With 0000 and 0007 present the next capture must be 0008: numbering goes on from the highest
    // file, not into the gap at 0001. The one-byte content shows that the name alone counts.
    screens.process().PlaceFile("SD card/FolderBMP/BMP0007.bmp", "x");
    ASSERT_TRUE(screens.Touch("btngrdStatus_27"));
    ASSERT_TRUE(screens.WaitText("BMP0008.bmp"));
    EXPECT_TRUE(fs::exists(screens.process().root() / "SD card/FolderBMP/BMP0008.bmp"));
    ASSERT_TRUE(screens.Touch("btnInfo"));
    ASSERT_TRUE(screens.WaitText("BMP0008.bmp", false));

    ASSERT_EQ(screens.process().Command("usb insert"), "ok usb=in");
    ASSERT_TRUE(screens.Touch("btngrdStatus_27"));
    ASSERT_TRUE(screens.WaitText("USB HD"));
    // The key has its own numbering: its first file is 0000 although the SD card has reached 0008.
    EXPECT_TRUE(fs::exists(screens.process().root() / "USB HD/BMP0000.bmp"));
    EXPECT_EQ(screens.process().Stop(), 0) << screens.process().Log();
}

TEST(StartPagesSystem, ALowBatteryStopIsReportedAtTheNextStartOnce) {
    Screens screens("low_battery");
    screens.process().PlaceFile("FlashDisk/batteriefaible.txt", "1");
    ASSERT_TRUE(screens.Start());
    EXPECT_TRUE(screens.WaitText("Arret batterie faible"));
    const fs::path marker = screens.process().root() / "FlashDisk/batteriefaible.txt";
    // The result of the wait is not used; the next line decides, and on failure shows what the
    // file holds.
    screens.process().WaitUntil([&] { return ReadBytes(marker) == "0"; });
    EXPECT_EQ(ReadBytes(marker), "0");
    EXPECT_EQ(screens.process().Stop(), 0) << screens.process().Log();
}

TEST(StartPagesSystem, TheWlanMarkerIsDeletedAndTheInstrumentCloses) {
    Screens screens("wlan_marker");
    screens.process().PlaceFile("FlashDisk/wifi.txt", "");
    ASSERT_TRUE(screens.Start());
    // No Stop is sent: the instrument must end by itself, with code 0, because the marker was
    // there at its start.
    EXPECT_EQ(screens.process().WaitExit(InstrumentProcess::kWaitMs), 0) << screens.process().Log();
    EXPECT_FALSE(fs::exists(screens.process().root() / "FlashDisk/wifi.txt"));
    EXPECT_TRUE(fs::exists(screens.process().root() / "FlashDisk/qes580.cnf")) << "closed as after the power key";
}

// A unit whose serial number board.json takes away: the cover says so.
TEST(StartPagesSystem, TheCoverNamesTheMissingSerialNumber) {
    Screens screens("cover_no_serial");
    // Placed before the first start, since a fresh unit would otherwise be given its ConfApp.bin.
    screens.process().PlaceFile("board.json", R"({ "serial": "absent" })");
    ASSERT_TRUE(screens.Start());
    const Lines tree = screens.Tree();
    EXPECT_TRUE(Contains(tree, "\"Numéro de série 65535\""));
    EXPECT_TRUE(Contains(tree, "\"Erreurs Numéro de série")) << "no ConfApp.bin";
    ASSERT_EQ(screens.process().Stop(), 0);
}

// A unit whose chart font board.json takes away: the cover says a file is
// missing, and the serial number is still the factory's.
TEST(StartPagesSystem, TheCoverNamesTheMissingPrinterFont) {
    Screens screens("cover_no_font");
    screens.process().PlaceFile("board.json", R"({ "printer_font": "absent" })");
    ASSERT_TRUE(screens.Start());
    const Lines tree = screens.Tree();
    EXPECT_TRUE(Contains(tree, "Erreurs Fichier manquant")) << "no police.bin";
    EXPECT_FALSE(Contains(tree, "Erreurs Numéro de série"));
    EXPECT_FALSE(fs::exists(screens.process().root() / "FlashDisk/police.bin"));
    ASSERT_EQ(screens.process().Stop(), 0);
}

TEST(StartPagesSystem, ALatchedAlarmShowsItsSquareRedUntilItsKeyClearsIt) {
    Screens screens("alarm_square");
    screens.process().PlaceFile("board.json", R"({ "fpga": true })");
    ASSERT_TRUE(screens.Start());
    // This first run only serves to create the setup file that is edited next.
    ASSERT_EQ(screens.process().Stop(), 0);
    // Alarm A while logic input 1 is high.
    std::string setup = ReadBytes(screens.process().root() / "FlashDisk/qes580.cnf");
    ASSERT_EQ(setup.size(), kSetupSize);
    setup[kAlarmKindOffset] = 1;
    setup[kAlarmConditionOffset + kIsLogic] = 1;
    setup[kAlarmConditionOffset + kAnyLogicInput] = 0;
    // The mask 0xFFE sets bits 1 to 11 aside, leaving bit 0, which must be 1. Word 3 therefore
    // raises the alarm, its bit 1 being ignored, and word 0 ends it.
    PutWord32(&setup, kAlarmConditionOffset + kLogicLevels, 0x001);
    PutWord32(&setup, kAlarmConditionOffset + kLogicIgnoreMask, 0xFFE);
    screens.process().PlaceFile("FlashDisk/qes580.cnf", setup);
    ASSERT_TRUE(screens.Start());
    ASSERT_TRUE(screens.WaitPage(10));

    // Square A: the second child of the alarm grid, once laid out.
    int x = 0, y = 0, w = 0, h = 0;
    screens.process().WaitUntil([&] {
        const Lines tree = screens.Tree();
        for (size_t k = 0; k + 2 < tree.size(); ++k) {
            if (tree[k].find(" grdAlarmeStatus ") == std::string::npos) continue;
            // The position is taken from the last " @" in the line, so an earlier one in the
            // element's text does no harm. A width of 0 means the square is not laid out yet, and
            // the wait goes on.
            const size_t at = tree[k + 2].rfind(" @");
            if (at != std::string::npos) std::sscanf(tree[k + 2].c_str() + at, " @%d,%d,%d,%d", &x, &y, &w, &h);
        }
        return w > 0;
    });
    ASSERT_GT(w, 0);
    const std::string png = (screens.process().root() / "alarm.png").string();
    // Takes a new capture every 100 ms until the square's middle has the expected colour or time
    // runs out, then returns the last colour seen, so a failure shows what was really there.
    // Starting from 0 makes sure at least one capture is tried for the colours used here.
    auto squareColour = [&](uint32_t expected) {
        uint32_t colour = 0;
        for (InstrumentProcess::Deadline until; until.Pending() && colour != expected;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_EQ(screens.process().Command("screen " + png), "ok " + png);
            colour = PixelOf(png, x + w / 2, y + h / 2);
        }
        return colour;
    };
    // The default logic signal may have raised it already: acknowledged.
    ASSERT_EQ(screens.process().Command("signal logic word 0"), "ok signal logic=word 0");
    // The key acknowledges once the alarm's condition has ended (output A low).
    ASSERT_TRUE(screens.process().WaitUntil(
        [&] { return screens.process().Command("alarms").rfind("ok alarms A=0 ", 0) == 0; }))
        << screens.process().Command("alarms");
    ASSERT_TRUE(screens.Touch("btngrdStatus_50"));
    EXPECT_EQ(squareColour(0x3C9FFF), 0x3C9FFFu) << "configured, not latched";
    // From a cleared latch, the alarm is raised, ended and acknowledged in turn; the colour is
    // checked after each step, so the red seen after word 0 can only come from the latch.
    ASSERT_EQ(screens.process().Command("signal logic word 3"), "ok signal logic=word 3");
    EXPECT_EQ(squareColour(0xFF3C3C), 0xFF3C3Cu) << "latched";
    ASSERT_EQ(screens.process().Command("signal logic word 0"), "ok signal logic=word 0");
    EXPECT_EQ(squareColour(0xFF3C3C), 0xFF3C3Cu) << "the latch stays when the alarm ends";
    ASSERT_TRUE(screens.Touch("btngrdStatus_50"));
    EXPECT_EQ(squareColour(0x3C9FFF), 0x3C9FFFu) << "cleared by its key";
    EXPECT_EQ(screens.process().Stop(), 0) << screens.process().Log();
}

}  // namespace
