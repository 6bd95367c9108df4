// The user-interface shell as a lab reaches it through the board: touches
// through each kind of touch controller, pages and pop-ups by their ids,
// the power key's question and the low-battery shutdown.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/system/instrument_harness.h"

namespace {

// The blanks on both sides keep a name from matching a longer one: "btngrdNum_1" doesn't find a
// line with "btngrdNum_19". They also mean that a word at the very start or end of a line isn't
// found. The first match wins, and an empty string stands for none, which some tests use to check
// that an element is gone.
std::string LineOf(const std::vector<std::string>& tree, const std::string& word) {
    for (const std::string& line : tree)
        if (line.find(" " + word + " ") != std::string::npos) return line;
    return "";
}

// Compares just the second word of a line, the one after the first blank, so the same name
// elsewhere in the line doesn't count. Including the blank behind it in the comparison rules out
// longer names that begin alike: "Wnd_Num" isn't found in "Wnd_Number".
bool HasClass(const std::vector<std::string>& tree, const std::string& className) {
    for (const std::string& line : tree) {
        const size_t blank = line.find(' ');
        if (blank != std::string::npos && line.compare(blank + 1, className.size() + 1, className + " ") == 0)
            return true;
    }
    return false;
}

// A file that can't be opened gives an empty string, so a comparison with expected text fails
// without a separate check that the file exists.
std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Holds no state; the parameter is the number written as "touch" into board.json, and each value
// starts an instrument of its own.
class TouchControllers : public ::testing::TestWithParam<int> {};

TEST_P(TouchControllers, ATapThroughThePanelPressesAHomeButtonAndClicks) {
    InstrumentProcess instrument("touch");
    instrument.PlaceFile("board.json", "{\"touch\": " + std::to_string(GetParam()) + "}");
    ASSERT_TRUE(instrument.StartAndWaitReady({"--screen", "none"}));
    ASSERT_EQ(instrument.Command("page 2"), "ok page 2 Page_Home");
    // A drag that ends beside the buttons leaves the page as it was.
    EXPECT_EQ(instrument.Command("touch down 5 300"), "ok touch down 5 300 taken");
    EXPECT_EQ(instrument.Command("touch move 40 330"), "ok touch move 40 330 taken");
    // Lifting the finger gives no position, so the answer repeats the last one, 40 330 from the
    // move.
    EXPECT_EQ(instrument.Command("touch up"), "ok touch up 40 330 taken");
    EXPECT_EQ(instrument.Status()["page"], "2");
    // The button's place is read from the tree of the page being shown, so the tap follows the
    // layout and no coordinates are fixed here. The assertion on the centre stops the test before
    // a touch is sent without a position.
    const std::string button = LineOf(instrument.ListCommand("tree"), "btngrdPage_0");
    const std::string centre = InstrumentProcess::CentreOf(button);
    ASSERT_FALSE(centre.empty()) << button;
    EXPECT_EQ(instrument.Command("touch down " + centre), "ok touch down " + centre + " taken");
    EXPECT_EQ(instrument.Command("touch up"), "ok touch up " + centre + " taken");
    bool clicked = false;
    // The click comes some time after the touch is answered, so the status is asked every 10 ms
    // until it shows melody "6" or the deadline passes. The result is kept in a flag so that the
    // check after the loop can tell the two endings apart.
    for (InstrumentProcess::Deadline until; until.Pending() && !clicked;) {
        clicked = instrument.Status()["melody"] == "6";
        if (!clicked) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(clicked) << "the key click melody";
    // The page is shown on a path of its own beside the click's melody.
    EXPECT_TRUE(instrument.WaitPage(3)) << "the configuration page: " << instrument.Command("status");
    EXPECT_EQ(instrument.Stop(), 0) << instrument.Log();
}

INSTANTIATE_TEST_SUITE_P(Kinds, TouchControllers, ::testing::Values(0, 1, 2));

// SDL's video driver for a scope: the instrument started meanwhile inherits it.
class VideoDriver {
public:
    // Must be constructed before the instrument starts, because a process gets its environment
    // when it is created. The old value is copied into a string, as the pointer from getenv may no
    // longer hold once setenv has run.
    explicit VideoDriver(const char* driver) {
        if (const char* value = std::getenv("SDL_VIDEODRIVER")) saved_ = value;
        setenv("SDL_VIDEODRIVER", driver, 1);
    }
    // Puts back what was there before. A variable that wasn't set is removed again and not left
    // empty, a difference the optional keeps.
    ~VideoDriver() {
        if (saved_) setenv("SDL_VIDEODRIVER", saved_->c_str(), 1);
        else unsetenv("SDL_VIDEODRIVER");
    }
    // A copy would restore the variable a second time, possibly in the middle of another object's
    // scope.
    VideoDriver(const VideoDriver&) = delete;
    VideoDriver& operator=(const VideoDriver&) = delete;

private:
    std::optional<std::string> saved_;
};

// The pixels run row by row without gaps, so pixel (x, y) is at y * width + x. A picture that
// couldn't be read leaves both sizes 0 and the list empty.
struct Capture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

Capture ReadPng(const std::filesystem::path& path) {
    Capture capture;
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    // On failure cairo returns a surface in an error state and not a null pointer, so the status
    // decides whether there are pixels to read. Such a surface may be passed to the destroy call
    // below like any other.
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        capture.width = cairo_image_surface_get_width(image);
        capture.height = cairo_image_surface_get_height(image);
        const unsigned char* data = cairo_image_surface_get_data(image);
        // A row in memory may be longer than width * 4 bytes. Stepping by the stride keeps the
        // rows aligned and leaves the padding out of the copy.
        const int stride = cairo_image_surface_get_stride(image);
        for (int y = 0; y < capture.height; ++y)
            for (int x = 0; x < capture.width; ++x)
                capture.pixels.push_back(*reinterpret_cast<const uint32_t*>(data + y * stride + x * 4));
    }
    // Has to follow the copying, since the surface owns the memory that data points to.
    cairo_surface_destroy(image);
    return capture;
}

// A tap through the touch panel of an instrument whose screen is the desktop
// window (on SDL's dummy driver): the window's mouse and the board socket
// reach the same panel. The window is repainted where the check box is.
TEST(DesktopWindow, ATapOnAKeypadKeyRepaintsOnlyItsFieldAndClicks) {
    // Declared before the instrument, so it is destroyed after it and the driver stays set for the
    // whole run.
    VideoDriver dummy("dummy");
    InstrumentProcess instrument("window-touch");
    ASSERT_TRUE(instrument.StartAndWaitReady({"--screen", "window"})) << instrument.Log();
    ASSERT_EQ(instrument.Command("popup 10"), "ok popup 10 Wnd_Num");
    std::string field, key;
    // Both lines are taken from the same tree in each pass, and the loop goes on until that one
    // tree holds the two of them.
    for (InstrumentProcess::Deadline until; until.Pending() && (field.empty() || key.empty());) {
        const std::vector<std::string> tree = instrument.ListCommand("tree");
        field = LineOf(tree, "TextBox - visible");
        key = LineOf(tree, "btngrdNum_5");
        if (field.empty() || key.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(field.find("\"0V\""), std::string::npos) << field;
    // The screen before the tap is taken once the keypad has faded in.
    ASSERT_TRUE(instrument.WaitSettled());
    const std::string centre = InstrumentProcess::CentreOf(key);
    ASSERT_FALSE(centre.empty()) << key;
    const std::filesystem::path before = instrument.root() / "before.png";
    const std::filesystem::path after = instrument.root() / "after.png";
    // Searching backwards from position 0 can match nowhere but at the start, so a result of 0
    // means that the answer begins with "ok".
    ASSERT_EQ(instrument.Command("screen " + before.string()).rfind("ok", 0), 0u);
    EXPECT_EQ(instrument.Command("touch down " + centre), "ok touch down " + centre + " taken");
    EXPECT_EQ(instrument.Command("touch up"), "ok touch up " + centre + " taken");
    std::string typed;
    // Waits for the digit to reach the field's text before the second picture is taken; a picture
    // taken straight after the touch could still show "0V".
    for (InstrumentProcess::Deadline until; until.Pending();) {
        typed = LineOf(instrument.ListCommand("tree"), "TextBox - visible");
        if (typed.find("\"+5V\"") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_NE(typed.find("\"+5V\""), std::string::npos) << typed;
    bool clicked = false;
    for (InstrumentProcess::Deadline until; until.Pending() && !clicked;) {
        clicked = instrument.Status()["melody"] == "6";
        if (!clicked) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(clicked) << "the key click melody";
    ASSERT_EQ(instrument.Command("screen " + after.string()).rfind("ok", 0), 0u);
    const Capture was = ReadPng(before), is = ReadPng(after);
    // Both pictures must have 1024 * 600 = 614400 pixels, or the comparison below would index past
    // the end of one of them.
    ASSERT_EQ(was.pixels.size(), 1024u * 600u);
    ASSERT_EQ(is.pixels.size(), was.pixels.size());
    int x = 0, y = 0, w = 0, h = 0;
    // Reads left, top, width and height from the last " @" of the line, so an earlier one in the
    // field's text wouldn't mislead it. All four numbers must be read, hence the 4.
    ASSERT_EQ(std::sscanf(field.c_str() + field.rfind(" @"), " @%d,%d,%d,%d", &x, &y, &w, &h), 4) << field;
    int inside = 0, outside = 0;
    for (int py = 0; py < 600; ++py)
        for (int px = 0; px < 1024; ++px) {
            if (was.pixels[py * 1024 + px] == is.pixels[py * 1024 + px]) continue;
            // Allows two pixels around the field on each side. A field at x = 100 that is 50 wide
            // accepts changes from column 98 to column 151.
            const bool within = px >= x - 2 && px < x + w + 2 && py >= y - 2 && py < y + h + 2;
            ++(within ? inside : outside);
        }
    // Needed beside the next check: if the window weren't repainted at all, the two pictures would
    // be equal and the count outside would be 0 as well.
    EXPECT_GT(inside, 0) << "the typed digit is painted";
    EXPECT_EQ(outside, 0) << "nothing else on the screen changed";
    EXPECT_EQ(instrument.Stop(), 0) << instrument.Log();
}

TEST(TouchControllerNone, ABoardWithoutAPanelRefusesTouches) {
    InstrumentProcess instrument("touch-none");
    instrument.PlaceFile("board.json", "{\"touch\": \"none\"}");
    ASSERT_TRUE(instrument.StartAndWaitReady({"--screen", "none"}));
    // Checks the start of the answer and not its full wording. The clean stop after it shows that
    // the refusal leaves the instrument running.
    EXPECT_EQ(instrument.Command("touch down 5 5").rfind("error", 0), 0u);
    EXPECT_EQ(instrument.Stop(), 0) << instrument.Log();
}

TEST(ShellScreens, PagesAndPopupsByTheirIdsAndTheirRefusals) {
    InstrumentProcess instrument("shell");
    ASSERT_TRUE(instrument.StartAndWaitReady({"--screen", "none"}));
    EXPECT_EQ(instrument.Command("page 13"), "ok page 13 Page_VisualisationEPA");
    std::vector<std::string> tree = instrument.ListCommand("tree");
    EXPECT_TRUE(HasClass(tree, "Page_VisualisationEPA"));
    EXPECT_EQ(LineOf(tree, "grdGardeContent"), "") << "the first cover page's content is gone";
    EXPECT_NE(LineOf(tree, "grdPgGarde"), "") << "its root grid stays, holding the page";
    EXPECT_NE(LineOf(tree, "grdVisuEPA"), "") << "the live view's own tree";
    EXPECT_EQ(instrument.Command("page 19"), "error page 19 refused: 0x80004001");
    EXPECT_EQ(instrument.Command("page x"), "error N must be a number");
    EXPECT_TRUE(HasClass(instrument.ListCommand("tree"), "Page_VisualisationEPA")) << "a refused page changes nothing";
    EXPECT_EQ(instrument.Command("popup 10"), "ok popup 10 Wnd_Num");
    // A refused pop-up must leave the open one alone: the tree fetched next still has to hold the
    // keypad.
    EXPECT_EQ(instrument.Command("popup 31"), "error popup 31 refused: 0x80004005");
    tree = instrument.ListCommand("tree");
    ASSERT_TRUE(HasClass(tree, "Wnd_Num"));
    // The keypad's cancel key closes it.
    std::string button;
    // A key counts once a line with Wnd_Num has been passed, so a button of the same name listed
    // before the keypad isn't taken. The loop doesn't stop at a match, so the last one in the list
    // is used.
    bool inWindow = false;
    for (const std::string& line : tree) {
        if (line.find(" Wnd_Num ") != std::string::npos) inWindow = true;
        if (inWindow && line.find(" btngrdNum_19 ") != std::string::npos) button = line;
    }
    const std::string centre = InstrumentProcess::CentreOf(button);
    ASSERT_FALSE(centre.empty()) << button;
    EXPECT_TRUE(instrument.TapAt(centre));
    // The keypad fades out before it goes.
    EXPECT_TRUE(instrument.WaitUntil([&] { return !HasClass(instrument.ListCommand("tree"), "Wnd_Num"); }));
    EXPECT_EQ(instrument.Stop(), 0) << instrument.Log();
}

TEST(ShellScreens, ThePowerKeyBeforeTheFirstPageShowsNothingAndWorksAfterwards) {
    InstrumentProcess instrument("power-key");
    ASSERT_TRUE(instrument.StartAndWaitReady({"--screen", "none"}));
    EXPECT_EQ(instrument.Command("key power").rfind("ok", 0), 0u);
    // The key is the main loop's: a pass later it has shown what it shows.
    EXPECT_TRUE(instrument.WaitLoopPasses());
    // That something is absent means little unless the key has been handled, which is why the wait
    // for loop passes comes first. The second press below expects the window to appear, so there
    // polling until it does is enough.
    EXPECT_FALSE(HasClass(instrument.ListCommand("tree"), "Wnd_Attention"));
    EXPECT_EQ(instrument.Command("page 2"), "ok page 2 Page_Home");
    EXPECT_EQ(instrument.Command("key power").rfind("ok", 0), 0u);
    bool asked = false;
    for (InstrumentProcess::Deadline until; until.Pending() && !asked;) {
        asked = HasClass(instrument.ListCommand("tree"), "Wnd_Attention");
        if (!asked) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(asked) << "the power-off question";
    // The question is still open and unanswered here, and a stop must end cleanly in spite of it.
    EXPECT_EQ(instrument.Stop(), 0) << instrument.Log();
}

TEST(ShellScreens, ALowBatteryWithMonitoringOnEndsTheInstrumentHavingSavedEverything) {
    InstrumentProcess instrument("low-battery");
    // Serial 1234, backlight 5, battery monitoring on (byte 4).
    instrument.PlaceFile("FlashDisk/ConfApp.bin", std::string("\xD2\x04\x05\x00\x01\x00", 6));
    ASSERT_TRUE(instrument.StartAndWaitReady({"--screen", "none"}));
    ASSERT_EQ(instrument.Command("page 2"), "ok page 2 Page_Home");
    // The file is removed while the instrument runs, so finding it at the end proves that it was
    // written after this point and isn't left over from the start.
    std::filesystem::remove(instrument.root() / "FlashDisk" / "qes580.cnf");
    EXPECT_EQ(instrument.Command("battery 9500").rfind("ok", 0), 0u);
    // No stop is sent: the process has to end by itself after the battery command, within the time
    // limit and with exit code 0.
    EXPECT_EQ(instrument.WaitExit(InstrumentProcess::kWaitMs), 0) << instrument.Log();
    // The content must be the single character "1" with no line end; a missing file would read as
    // empty and fail too.
    EXPECT_EQ(FileText(instrument.root() / "FlashDisk" / "batteriefaible.txt"), "1");
    EXPECT_TRUE(std::filesystem::exists(instrument.root() / "FlashDisk" / "qes580.cnf")) << "the settings were saved";
}

}  // namespace
