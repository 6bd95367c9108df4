// The user-interface shell as a lab reaches it through the board: touches
// through each kind of touch controller, pages and pop-ups by their ids,
// the power key's question and the low-battery shutdown.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/system/instrument_harness.h"

namespace {

std::string LineOf(const std::vector<std::string>& tree, const std::string& word) {
    for (const std::string& line : tree)
        if (line.find(" " + word + " ") != std::string::npos) return line;
    return "";
}

bool HasClass(const std::vector<std::string>& tree, const std::string& className) {
    for (const std::string& line : tree) {
        const size_t blank = line.find(' ');
        if (blank != std::string::npos && line.compare(blank + 1, className.size() + 1, className + " ") == 0)
            return true;
    }
    return false;
}

std::string CentreOf(const std::string& line) {
    int x = 0, y = 0, w = 0, h = 0;
    const size_t at = line.rfind(" @");
    if (at == std::string::npos || std::sscanf(line.c_str() + at, " @%d,%d,%d,%d", &x, &y, &w, &h) != 4) return "";
    return std::to_string(x + w / 2) + " " + std::to_string(y + h / 2);
}

std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class TouchControllers : public ::testing::TestWithParam<int> {};

TEST_P(TouchControllers, ATapThroughThePanelPressesAHomeButtonAndClicks) {
    InstrumentProcess instrument("touch");
    instrument.PlaceFile("board.json", "{\"touch\": " + std::to_string(GetParam()) + "}");
    ASSERT_TRUE(instrument.StartAndWaitReady({"--screen", "none"}));
    ASSERT_EQ(instrument.Command("page 2"), "ok page 2 Page_Home");
    // A drag that ends beside the buttons leaves the page as it was.
    EXPECT_EQ(instrument.Command("touch down 5 300"), "ok touch down 5 300");
    EXPECT_EQ(instrument.Command("touch move 40 330"), "ok touch move 40 330");
    EXPECT_EQ(instrument.Command("touch up"), "ok touch up 40 330");
    EXPECT_EQ(instrument.Status()["page"], "2");
    const std::string button = LineOf(instrument.ListCommand("tree"), "btngrdPage_0");
    const std::string centre = CentreOf(button);
    ASSERT_FALSE(centre.empty()) << button;
    EXPECT_EQ(instrument.Command("touch down " + centre), "ok touch down " + centre);
    EXPECT_EQ(instrument.Command("touch up"), "ok touch up " + centre);
    bool clicked = false;
    for (int i = 0; i < 100 && !clicked; ++i) {
        clicked = instrument.Status()["melody"] == "6";
        if (!clicked) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(clicked) << "the key click melody";
    EXPECT_EQ(instrument.Status()["page"], "3") << "the configuration page";
    EXPECT_EQ(instrument.Stop(), 0) << instrument.Log();
}

INSTANTIATE_TEST_SUITE_P(Kinds, TouchControllers, ::testing::Values(0, 1, 2));

TEST(TouchControllerNone, ABoardWithoutAPanelRefusesTouches) {
    InstrumentProcess instrument("touch-none");
    instrument.PlaceFile("board.json", "{\"touch\": \"none\"}");
    ASSERT_TRUE(instrument.StartAndWaitReady({"--screen", "none"}));
    EXPECT_EQ(instrument.Command("touch down 5 5").rfind("error", 0), 0u);
    EXPECT_EQ(instrument.Stop(), 0) << instrument.Log();
}

TEST(ShellScreens, PagesAndPopupsByTheirIdsAndTheirRefusals) {
    InstrumentProcess instrument("shell");
    ASSERT_TRUE(instrument.StartAndWaitReady({"--screen", "none"}));
    EXPECT_EQ(instrument.Command("page 6"), "ok page 6 Page_Voie");
    std::vector<std::string> tree = instrument.ListCommand("tree");
    EXPECT_TRUE(HasClass(tree, "Page_Voie"));
    EXPECT_EQ(LineOf(tree, "grdGardeContent"), "") << "the first cover page's content is gone";
    EXPECT_NE(LineOf(tree, "grdPgGarde"), "") << "its root grid stays, holding the page";
    EXPECT_NE(LineOf(tree, "txtPlaceholderMark").find("\"not built yet\""), std::string::npos);
    EXPECT_EQ(instrument.Command("page 19"), "error page 19 refused: 0x80004001");
    EXPECT_EQ(instrument.Command("page x"), "error N must be a number");
    EXPECT_TRUE(HasClass(instrument.ListCommand("tree"), "Page_Voie")) << "a refused page changes nothing";
    EXPECT_EQ(instrument.Command("popup 10"), "ok popup 10 Wnd_Num");
    EXPECT_EQ(instrument.Command("popup 31"), "error popup 31 refused: 0x80004005");
    tree = instrument.ListCommand("tree");
    ASSERT_TRUE(HasClass(tree, "Wnd_Num"));
    // The placeholder window's button closes it.
    std::string button;
    bool inWindow = false;
    for (const std::string& line : tree) {
        if (line.find(" Wnd_Num ") != std::string::npos) inWindow = true;
        if (inWindow && line.find(" btnPlaceholder ") != std::string::npos) button = line;
    }
    const std::string centre = CentreOf(button);
    ASSERT_FALSE(centre.empty()) << button;
    EXPECT_EQ(instrument.Command("touch down " + centre), "ok touch down " + centre);
    EXPECT_EQ(instrument.Command("touch up"), "ok touch up " + centre);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(HasClass(instrument.ListCommand("tree"), "Wnd_Num"));
    EXPECT_EQ(instrument.Stop(), 0) << instrument.Log();
}

TEST(ShellScreens, ThePowerKeyBeforeTheFirstPageShowsNothingAndWorksAfterwards) {
    InstrumentProcess instrument("power-key");
    ASSERT_TRUE(instrument.StartAndWaitReady({"--screen", "none"}));
    EXPECT_EQ(instrument.Command("key power").rfind("ok", 0), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(HasClass(instrument.ListCommand("tree"), "Wnd_Attention"));
    EXPECT_EQ(instrument.Command("page 2"), "ok page 2 Page_Home");
    EXPECT_EQ(instrument.Command("key power").rfind("ok", 0), 0u);
    bool asked = false;
    for (int i = 0; i < 100 && !asked; ++i) {
        asked = HasClass(instrument.ListCommand("tree"), "Wnd_Attention");
        if (!asked) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(asked) << "the power-off question";
    EXPECT_EQ(instrument.Stop(), 0) << instrument.Log();
}

TEST(ShellScreens, ALowBatteryWithMonitoringOnEndsTheInstrumentHavingSavedEverything) {
    InstrumentProcess instrument("low-battery");
    // Serial 1234, backlight 5, battery monitoring on (byte 4).
    instrument.PlaceFile("FlashDisk/ConfApp.bin", std::string("\xD2\x04\x05\x00\x01\x00", 6));
    ASSERT_TRUE(instrument.StartAndWaitReady({"--screen", "none"}));
    ASSERT_EQ(instrument.Command("page 2"), "ok page 2 Page_Home");
    std::filesystem::remove(instrument.root() / "FlashDisk" / "qes580.cnf");
    EXPECT_EQ(instrument.Command("battery 9500").rfind("ok", 0), 0u);
    EXPECT_EQ(instrument.WaitExit(15000), 0) << instrument.Log();
    EXPECT_EQ(FileText(instrument.root() / "FlashDisk" / "batteriefaible.txt"), "1");
    EXPECT_TRUE(std::filesystem::exists(instrument.root() / "FlashDisk" / "qes580.cnf")) << "the settings were saved";
}

}  // namespace
