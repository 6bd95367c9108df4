// The power-analysis live view as a lab reaches it on a fresh instrument:
// page 13 by the board socket. The analysis cannot be switched on here, so
// the page shows the engine's idle state: the default items' texts from
// results at zero, nothing clipped, and a screen capture of it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/system/instrument_harness.h"

namespace {

std::string Quoted(const std::string& line) {
    const size_t open = line.find('"');
    const size_t close = line.rfind('"');
    return open != std::string::npos && close > open ? line.substr(open + 1, close - open - 1) : std::string();
}

TEST(PowerLiveViewSystem, PageThirteenShowsTheLiveViewInTheEnginesIdleState) {
    InstrumentProcess instrument("power-view");
    ASSERT_TRUE(instrument.StartAndWaitReady());
    ASSERT_TRUE(instrument.WaitPage(10));
    EXPECT_EQ(instrument.Command("page 13"), "ok page 13 Page_VisualisationEPA");
    ASSERT_TRUE(instrument.WaitPage(13));
    // The page's own timers: past both of their first ticks, which write
    // the table; on a loaded machine they may come later, so the table is
    // read once it holds what they write.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    std::vector<std::string> tree;
    std::vector<std::string> cells;
    bool root = false, status = false;
    const auto read = [&] {
        tree = instrument.ListCommand("tree");
        cells.clear();
        root = status = false;
        bool inTable = false;
        for (const std::string& line : tree) {
            root = root || line.find(" grdVisuEPA ") != std::string::npos;
            status = status || line.find(" usrStatusVisuEPA ") != std::string::npos;
            if (line.find(" grdParametresLeft ") != std::string::npos) inTable = true;
            if (line.find(" grdValeurLogiqueEPALeft ") != std::string::npos) inTable = false;
            if (inTable && line.find("TextBlock") != std::string::npos && line.find(" visible ") != std::string::npos)
                cells.push_back(Quoted(line));
        }
        return !cells.empty() && cells[0].rfind("U ", 0) == 0;
    };
    instrument.WaitUntil(read);
    for (const std::string& line : tree) EXPECT_EQ(line.find(" clipped @"), std::string::npos) << line;
    EXPECT_TRUE(root);
    EXPECT_TRUE(status);
    // Every view is on by default: the left item table holds the default
    // items, written once by the set-up from the idle engine.
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells[0].rfind("U ", 0), 0u) << cells[0];
    for (const std::string& cell : cells) EXPECT_EQ(cell.rfind("P", 0) == 0 && cell.size() <= 3, false) << cell;
    EXPECT_EQ(instrument.Command("page 2"), "ok page 2 Page_Home");
    const std::string png = (instrument.root() / "live_view.png").string();
    EXPECT_EQ(instrument.Command("page 13"), "ok page 13 Page_VisualisationEPA");
    ASSERT_TRUE(instrument.WaitPage(13));
    EXPECT_EQ(instrument.Command("screen " + png), "ok " + png);
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    EXPECT_EQ(instrument.Stop(), 0) << instrument.Log();
}

}  // namespace
