// The multimeter page as a user meets it on a fresh instrument: opened from
// the home page by touch, DC levels on A1 read back as the tile's value,
// minimum and maximum, the extremes reset by touch, the view kept in the
// setup and shown again after a restart.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/system/instrument_harness.h"
#include "tests/system/loopback_client.h"
#include "tests/system/setup_offsets.h"

namespace {

constexpr int kHttpPort = 8080;

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};


class DmmPageSystem : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(instrument_.Stop(), 0) << instrument_.Log(); }

    std::vector<std::string> Tree() { return instrument_.ListCommand("tree"); }
    static Rect RectOf(const std::vector<std::string>& tree, const std::string& name) {
        Rect r;
        for (const std::string& line : tree) {
            if (line.find(" " + name + " ") == std::string::npos) continue;
            std::sscanf(line.c_str() + line.rfind('@'), "@%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h);
        }
        return r;
    }
    static std::string Quoted(const std::string& line) {
        const size_t open = line.find('"');
        const size_t close = line.rfind('"');
        return open != std::string::npos && close > open ? line.substr(open + 1, close - open - 1) : std::string();
    }
    // The lines after the tile's: short name, name, value grid, value, unit,
    // the background and three lines, minimum, maximum.
    struct Tile {
        std::string shortName, name, value, unit, minimum, maximum;
        Rect valueBox;  // the value grid: value above unit
    };
    Tile TileOf(const std::string& name) {
        const std::vector<std::string> tree = Tree();
        Tile tile;
        for (size_t i = 0; i + 11 < tree.size(); ++i) {
            if (tree[i].find(" " + name + " ") == std::string::npos) continue;
            tile.shortName = Quoted(tree[i + 1]);
            tile.name = Quoted(tree[i + 2]);
            tile.value = Quoted(tree[i + 4]);
            tile.unit = Quoted(tree[i + 5]);
            tile.minimum = Quoted(tree[i + 10]);
            tile.maximum = Quoted(tree[i + 11]);
            std::sscanf(tree[i + 3].c_str() + tree[i + 3].rfind('@'), "@%d,%d,%d,%d", &tile.valueBox.x,
                        &tile.valueBox.y, &tile.valueBox.w, &tile.valueBox.h);
        }
        return tile;
    }
    // The number a text holds after its mark and blanks; NaN for none.
    static double Number(const std::string& text) {
        size_t at = text.find_first_of("-0123456789");
        if (at == std::string::npos) return NAN;
        return std::strtod(text.c_str() + at, nullptr);
    }
    ::testing::AssertionResult TouchWhenShown(const std::string& name) { return instrument_.TapWhenShown(name); }
    // The tab bar's keys are smaller than the harness's finger: a touch at
    // their centre, as the board's panel reports one.
    void TouchCentre(const std::string& name) {
        const Rect r = RectOf(Tree(), name);
        ASSERT_GT(r.w, 0) << name;
        ASSERT_TRUE(instrument_.TapAt(r.x + r.w / 2, r.y + r.h / 2)) << name;
    }
    void Signal(const std::string& line) {
        EXPECT_EQ(instrument_.Command("signal " + line).rfind("ok", 0), 0u) << line;
    }
    // Waits up to a second for tile's value to read near volts.
    Tile WaitForValue(const std::string& name, double volts) {
        Tile tile;
        for (InstrumentProcess::Deadline until; until.Pending(); until.Pause()) {
            tile = TileOf(name);
            if (std::fabs(Number(tile.value) - volts) < 0.01) break;
        }
        return tile;
    }
    std::string FileConfig() {
        LoopbackClient client(instrument_.Port(kHttpPort));
        EXPECT_TRUE(client.Send("GET /fileConfig HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
        const std::string all = client.ReadToClose();
        const size_t body = all.find("\r\n\r\n");
        return body == std::string::npos ? std::string() : all.substr(body + 4);
    }

    // The shown element of that name (another of the name may be collapsed).
    static std::string ShownLine(const std::vector<std::string>& tree, const std::string& name) {
        for (const std::string& line : tree) {
            if (line.find(" " + name + " ") == std::string::npos) continue;
            Rect r;
            std::sscanf(line.c_str() + line.rfind('@'), "@%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h);
            if (r.w > 0 && r.h > 0) return line;
        }
        return "";
    }

    InstrumentProcess instrument_{"dmm-page"};
};

TEST_F(DmmPageSystem, ADcLevelReadsOnTheOneTileLayoutWithItsExtremes) {
    ASSERT_TRUE(instrument_.StartAndWaitReady());
    ASSERT_TRUE(instrument_.WaitPage(10)) << "the cover leads to the chart page";
    ASSERT_TRUE(TouchWhenShown("btngrdStatus_38"));
    ASSERT_TRUE(instrument_.WaitPage(2)) << "the menu key leads home";
    // The home page's strip: A1's cell names it and reads its value. The
    // page also holds the other model's strip, not laid out (a box of no
    // size), whose texts need not be filled: the shown cell is read.
    std::string cellName, cellValue;
    for (InstrumentProcess::Deadline until; until.Pending() && (cellValue.empty() || cellValue[0] != '='); until.Pause()) {
        const std::vector<std::string> tree = Tree();
        for (size_t j = 0; j + 3 < tree.size(); ++j) {
            if (tree[j].find(" grdA1_0 ") == std::string::npos) continue;
            Rect box;
            std::sscanf(tree[j].c_str() + tree[j].rfind('@'), "@%d,%d,%d,%d", &box.x, &box.y, &box.w, &box.h);
            if (box.w <= 0 || box.h <= 0) continue;
            cellName = Quoted(tree[j + 2]);
            cellValue = Quoted(tree[j + 3]);
        }
    }
    EXPECT_EQ(cellName, "A1 ");
    EXPECT_EQ(cellValue.substr(0, 1), "=") << cellValue;
    bool captioned = false;
    for (const std::string& line : Tree())
        if (line.find(" btngrdVisu_2 ") != std::string::npos) captioned = true;
    ASSERT_TRUE(captioned);
    ASSERT_TRUE(TouchWhenShown("btngrdVisu_2")) << "the \"Numérique\" button";
    ASSERT_TRUE(instrument_.WaitPage(11));
    for (InstrumentProcess::Deadline until; until.Pending() && TileOf("grdDMMChannel111").shortName != "A1";) {
        const std::string was = TileOf("grdDMMChannel111").shortName;
        TouchCentre("btngrdRight");
        instrument_.WaitUntil([&] { return TileOf("grdDMMChannel111").shortName != was; });
    }

    Signal("A1 dc 1.234");
    Tile tile = WaitForValue("grdDMMChannel111", 1.234);
    // The tile and the board's value are refreshed on passes of their own:
    // the two are compared once the board's has taken the level too.
    std::string value;
    instrument_.WaitUntil([&] {
        value = instrument_.Command("value A1");
        return value.rfind("ok value A1=", 0) == 0 &&
               std::fabs(Number(value.substr(std::string("ok value A1=").size())) - 1.234) < 0.01;
    });
    ASSERT_EQ(value.rfind("ok value A1=", 0), 0u) << value;
    const double measured = Number(value.substr(std::string("ok value A1=").size()));
    EXPECT_EQ(tile.shortName, "A1");
    ASSERT_FALSE(tile.value.empty());
    EXPECT_EQ(tile.value[0], '=') << tile.value;
    EXPECT_NEAR(Number(tile.value), measured, 0.0015) << tile.value << " against " << value;
    EXPECT_NE(tile.value.find("1.23"), std::string::npos) << tile.value;
    EXPECT_EQ(tile.unit, "V");
    EXPECT_GT(tile.valueBox.h, 100) << "large enough to read at arm's length";
    const std::vector<std::string> tree = Tree();
    EXPECT_GT(RectOf(tree, "grdAxisLabelValue1").w, 0);
    EXPECT_EQ(RectOf(tree, "grdAxisLabelValue2").w, 0) << "one header column";
    EXPECT_EQ(RectOf(tree, "grdAxisLabelValue3").w, 0);
    const std::string png = (instrument_.root() / "dmm.png").string();
    EXPECT_EQ(instrument_.Command("screen " + png), "ok " + png);
    EXPECT_GT(std::filesystem::file_size(png), 1000u);

    // 2.0 V, the reset, then 1.0 V: the extremes of the frames since.
    Signal("A1 dc 2.0");
    WaitForValue("grdDMMChannel111", 2.0);
    TouchCentre("btnResetMinMax");
    // The reset is the main loop's: done a pass later.
    instrument_.WaitLoopPasses();
    Signal("A1 dc 1.0");
    tile = WaitForValue("grdDMMChannel111", 1.0);
    for (InstrumentProcess::Deadline until; until.Pending() && std::fabs(Number(tile.minimum) - 1.0) > 0.01; until.Pause()) tile = TileOf("grdDMMChannel111");
    EXPECT_NEAR(Number(tile.minimum), 1.0, 0.01) << tile.minimum;
    EXPECT_NEAR(Number(tile.maximum), 2.0, 0.01) << tile.maximum;
    // Beyond the range the value is marked.
    Signal("A1 dc 500");
    for (InstrumentProcess::Deadline until; until.Pending() && (tile.value.empty() || tile.value[0] != '>'); until.Pause()) tile = TileOf("grdDMMChannel111");
    EXPECT_EQ(tile.value.substr(0, 1), ">") << tile.value;

    const std::string setup = FileConfig();
    ASSERT_GT(setup.size(), kChartKind);
    EXPECT_EQ(setup[kChartKind], 2) << "the page stores the multimeter view";
    ASSERT_EQ(instrument_.Stop(), 0) << instrument_.Log();
    ASSERT_TRUE(instrument_.StartAndWaitReady());
    EXPECT_TRUE(instrument_.WaitPage(11)) << "the cover leads to the multimeter page";
}

TEST_F(DmmPageSystem, TheTenInputModelsStripShowsFourteenCellsAndNamesModuleB) {
    instrument_.PlaceFile("board.json", R"({"modules": 2, "module_inputs": 10})");
    ASSERT_TRUE(instrument_.StartAndWaitReady({"--screen", "none", "--model", "560"}));
    ASSERT_TRUE(instrument_.WaitPage(10));
    ASSERT_EQ(instrument_.Command("page 2"), "ok page 2 Page_Home");
    std::vector<std::string> tree;
    int cells = 0;
    // The strip is counted once all its cells are laid out.
    for (InstrumentProcess::Deadline until; until.Pending() && cells < 14; until.Pause()) {
        tree = Tree();
        cells = 0;
        for (int k = 1; k <= 20; ++k)
            for (const char* side : {"_0", "_1"}) cells += !ShownLine(tree, "grdA" + std::to_string(k) + side).empty();
        for (int k = 1; k <= 4; ++k)
            for (const char* side : {"_0", "_1"}) cells += !ShownLine(tree, "grdFA" + std::to_string(k) + side).empty();
    }
    EXPECT_EQ(cells, 14) << "ten inputs and four function channels";
    EXPECT_EQ(Quoted(ShownLine(tree, "LabelTitle_0")), "A1-A10");
    const std::string right = ShownLine(tree, "btngrdRight");
    ASSERT_FALSE(right.empty());
    Rect r;
    std::sscanf(right.c_str() + right.rfind('@'), "@%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h);
    ASSERT_TRUE(instrument_.TapAt(r.x + r.w / 2, r.y + r.h / 2));
    std::string title;
    for (InstrumentProcess::Deadline until; until.Pending() && title != "B1-B10"; until.Pause()) title = Quoted(ShownLine(Tree(), "LabelTitle_0"));
    EXPECT_EQ(title, "B1-B10") << "the next module's page is named, not \"warning\"";
}

}  // namespace
