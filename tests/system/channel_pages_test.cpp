// The channel overview as a lab reaches it through the board: the page by
// its id, paging and a range typed on the keypad, all by touches.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/system/instrument_harness.h"

namespace {

// The tree's line of the named element inside the last element of class
// scope, "" when there is none.
std::string LineIn(const std::vector<std::string>& tree, const std::string& scope, const std::string& name) {
    std::string found;
    bool inside = scope.empty();
    for (const std::string& line : tree) {
        if (!scope.empty() && line.find(" " + scope + " ") != std::string::npos) inside = true;
        if (inside && line.find(" " + name + " ") != std::string::npos) found = line;
    }
    return found;
}

bool HasText(const std::vector<std::string>& tree, const std::string& text) {
    for (const std::string& line : tree)
        if (line.find("\"" + text + "\"") != std::string::npos) return true;
    return false;
}

std::string CentreOf(const std::string& line) {
    int x = 0, y = 0, w = 0, h = 0;
    const size_t at = line.rfind(" @");
    if (at == std::string::npos || std::sscanf(line.c_str() + at, " @%d,%d,%d,%d", &x, &y, &w, &h) != 4) return "";
    return std::to_string(x + w / 2) + " " + std::to_string(y + h / 2);
}

void Touch(InstrumentProcess& instrument, const std::string& scope, const std::string& name) {
    const std::string centre = CentreOf(LineIn(instrument.ListCommand("tree"), scope, name));
    ASSERT_FALSE(centre.empty()) << name;
    ASSERT_EQ(instrument.Command("touch down " + centre), "ok touch down " + centre);
    ASSERT_EQ(instrument.Command("touch up"), "ok touch up " + centre);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

TEST(ChannelOverviewByTouch, PagingAndARangeTypedOnTheKeypad) {
    InstrumentProcess instrument("channel-overview");
    ASSERT_TRUE(instrument.StartAndWaitReady({"--screen", "none"}));
    ASSERT_EQ(instrument.Command("page 6"), "ok page 6 Page_Voie");
    std::vector<std::string> tree = instrument.ListCommand("tree");
    EXPECT_NE(LineIn(tree, "", "grdPgVoies"), "");
    // The heads' captions: A1-A10, then A11-A20 one group on, and back.
    EXPECT_TRUE(HasText(tree, "A1"));
    EXPECT_TRUE(HasText(tree, "A10"));
    EXPECT_FALSE(HasText(tree, "A11"));
    Touch(instrument, "", "btngrdRight");
    tree = instrument.ListCommand("tree");
    EXPECT_TRUE(HasText(tree, "A11"));
    EXPECT_TRUE(HasText(tree, "A20"));
    EXPECT_FALSE(HasText(tree, "A1"));
    Touch(instrument, "", "btngrdLeft");
    EXPECT_TRUE(HasText(instrument.ListCommand("tree"), "A1"));
    // The range cell of A2, then 2, 0 and OK on the keypad.
    Touch(instrument, "", "btngrdVoies_131");
    ASSERT_NE(LineIn(instrument.ListCommand("tree"), "", "Wnd_Num"), "");
    for (const char* key : {"btngrdNum_2", "btngrdNum_0", "btngrdNum_18"}) Touch(instrument, "Wnd_Num", key);
    tree = instrument.ListCommand("tree");
    EXPECT_EQ(LineIn(tree, "", "Wnd_Num"), "");
    EXPECT_TRUE(HasText(tree, "20 V"));
    EXPECT_TRUE(HasText(tree, "10 V"));
    EXPECT_TRUE(HasText(tree, "-10 V"));
    EXPECT_EQ(instrument.Stop(), 0) << instrument.Log();
}

}  // namespace
