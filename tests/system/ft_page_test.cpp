// The F(t) chart page as a user sees it: the page opened from the board
// socket, A1's range set over the command link, DC levels and a square wave
// on the board's inputs, and what the screen, the trace bitmap, the element
// tree and the saved setup show.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/system/command_link_client.h"
#include "tests/system/file_bytes.h"
#include "tests/system/instrument_harness.h"
#include "tests/system/setup_offsets.h"
#include "tests/system/trace_png.h"
#include "tests/system/loopback_client.h"

namespace {

constexpr int kLinkPort = 23;
constexpr int kHttpPort = 8080;

constexpr uint32_t kA1Colour = 0x20C0F0;   // red in the low byte
constexpr uint32_t kA2Colour = 0x30F030;
constexpr uint32_t kCursorColour = 0xFF00FF;

void PutWord(std::string* image, size_t offset, uint32_t word) { memcpy(&(*image)[offset], &word, 4); }

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// The row, relative to the area's top, of a line of colour across most of
// the area: the median over the columns of the middle of the colour's rows
// in each column (a level one code from a row boundary steps by a row);
// -1 when fewer than half the columns hold the colour.
double ColourRow(const Image& image, const Rect& area, uint32_t colour) {
    std::vector<double> middles;
    for (int x = area.x; x < area.x + area.w && x < image.width; ++x) {
        int top = -1, bottom = -1;
        for (int y = area.y; y < area.y + area.h && y < image.height; ++y) {
            if (image.At(x, y) != colour) continue;
            if (top < 0) top = y;
            bottom = y;
        }
        if (top >= 0) middles.push_back((top + bottom) / 2.0 - area.y);
    }
    if (middles.empty() || middles.size() < static_cast<size_t>(area.w / 2)) return -1.0;
    std::nth_element(middles.begin(), middles.begin() + middles.size() / 2, middles.end());
    return middles[middles.size() / 2];
}

// A1 and A2 recorded in their own colours on a dark chart at 100 ms a
// division, values and scales shown; A1's range 10 V about 0 set over the
// link, then the page opened.
class FtPageSystem : public ::testing::Test {
protected:
    void SetUp() override { StartWith(25, 1); }
    void TearDown() override {
        link_.reset();
        EXPECT_EQ(instrument_.Stop(), 0) << instrument_.Log();
    }
    void StartWith(int timeBase, int screens) {
        std::string setup;
        ASSERT_TRUE(instrument_.FreshSetupWithoutChannels(&setup));
        setup[kRecordedChannels] = 3;  // A1 and A2
        PutWord(&setup, kColours, kA1Colour);
        PutWord(&setup, kColours + 4, kA2Colour);
        PutWord(&setup, kBackground, 0x101010);
        PutWord(&setup, kGrid, 0x606060);
        PutWord(&setup, kCursor, kCursorColour);
        PutWord(&setup, kTimeBase, static_cast<uint32_t>(timeBase));
        setup[kChartScreens] = static_cast<char>(screens);
        setup[kShowScales] = 1;
        setup[kShowScales + 1] = 1;
        setup[kNumericDisplay] = 1;
        instrument_.PlaceFile("FlashDisk/qes580.cnf", setup);
        // A2 away from A1's levels: drawn after A1, it would hide it.
        instrument_.PlaceFile("board.json", R"({ "signals": { "A1": "dc 0", "A2": "dc -4.5" } })");
        ASSERT_TRUE(instrument_.StartAndWaitReady());
        link_ = std::make_unique<CommandLinkClient>(instrument_.Port(kLinkPort));
        ASSERT_TRUE(link_->connected());
        for (const char* line : {"*REM", "CHannel A1", "RANGE 10,0,0"}) EXPECT_TRUE(link_->SendLine(line)) << line;
        EXPECT_EQ(link_->Query("RANGE ?").rfind(":RANGE +1.000E+01,+0.000E+00", 0), 0u);
        OpenPage();
    }
    // The page opened as a user opens it, from the page the cover leads to:
    // local mode again, the status bar's menu key, then the home page's
    // chart button.
    void OpenPage() {
        ASSERT_TRUE(instrument_.WaitPage(10)) << "the cover leads to the chart page";
        if (link_) {
            EXPECT_TRUE(link_->SendLine("*LOC"));
            // The screen is locked in remote mode: touches wait for local.
            ASSERT_TRUE(instrument_.WaitLocal());
        }
        ASSERT_TRUE(TouchWhenShown("btngrdStatus_38"));
        ASSERT_TRUE(instrument_.WaitPage(2)) << "the menu key leads home";
        ASSERT_TRUE(TouchWhenShown("btngrdVisu_1"));
        ASSERT_TRUE(instrument_.WaitPage(10)) << "the chart button leads to the chart page";
        ASSERT_TRUE(instrument_.WaitUntil([&] { return RectOf(Tree(), "grdPgFT").w > 0; }))
            << "the tree shows grdPgFT";
    }
    // A key the local mode brings back may take a pass of the main loop.
    ::testing::AssertionResult TouchWhenShown(const std::string& name) { return instrument_.TapWhenShown(name); }

    std::vector<std::string> Tree() { return instrument_.ListCommand("tree"); }
    static Rect RectOf(const std::vector<std::string>& tree, const std::string& name) {
        Rect r;
        for (const std::string& line : tree) {
            if (line.find(" " + name + " ") == std::string::npos) continue;
            sscanf(line.c_str() + line.rfind('@'), "@%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h);
        }
        return r;
    }
    // The quoted texts of the n lines after the line naming an element.
    static std::vector<std::string> ChildTexts(const std::vector<std::string>& tree, const std::string& name, int n) {
        std::vector<std::string> texts;
        for (size_t i = 0; i < tree.size(); ++i) {
            if (tree[i].find(" " + name + " ") == std::string::npos) continue;
            for (size_t j = i + 1; j < tree.size() && texts.size() < static_cast<size_t>(n); ++j) {
                const size_t open = tree[j].find('"');
                const size_t close = tree[j].rfind('"');
                texts.push_back(open != std::string::npos && close > open ? tree[j].substr(open + 1, close - open - 1)
                                                                         : std::string());
            }
        }
        return texts;
    }
    std::vector<int> SquareEdges(const char* name, const Rect& area, double spacing, size_t count);
    Image Capture(const std::string& command, const std::string& name) {
        // In remote mode the status bar dims the whole screen; the colours
        // compared are those of local mode, which "*LOC" returns to.
        if (command == "screen" && link_) {
            EXPECT_TRUE(link_->SendLine("*LOC"));
            EXPECT_TRUE(instrument_.WaitLocal());
        }
        const std::string path = (instrument_.root() / name).string();
        EXPECT_EQ(instrument_.Command(command + " " + path), "ok " + path);
        return ReadPng(path);
    }
    // Captures until one shows what holds() asks (the chart draws at its
    // own pace, slower on a loaded machine) or the deadline passes: that
    // capture, or the last one.
    Image CaptureWhen(const std::string& command, const std::string& name,
                      const std::function<bool(const Image&)>& holds) {
        Image image;
        instrument_.WaitUntil([&] {
            image = Capture(command, name);
            return holds(image);
        });
        return image;
    }
    // The row of the whole A1 line on the plot of `area` in a trace picture
    // once holds() takes it, or the last one read (-1: no whole line).
    double A1RowWhen(const std::string& name, const Rect& area, const std::function<bool(double)>& holds) {
        double row = -1;
        CaptureWhen("trace", name, [&](const Image& image) {
            row = ColourRow(image, Rect{0, 0, area.w, area.h}, Pixel(kA1Colour));
            return holds(row);
        });
        return row;
    }
    // Until the tile's value reads the level.
    bool TileReads(const std::string& tile, double level) {
        return instrument_.WaitUntil([&] {
            const std::vector<std::string> texts = ChildTexts(Tree(), tile, 4);
            return texts.size() == 4 && texts[2].rfind("=", 0) == 0 &&
                   std::fabs(std::atof(texts[2].c_str() + 1) - level) <= 0.01;
        });
    }
    // The tree once holds() finds what it asks in it, or the last one read.
    std::vector<std::string> TreeWhen(const std::function<bool(const std::vector<std::string>&)>& holds) {
        std::vector<std::string> tree;
        instrument_.WaitUntil([&] {
            tree = Tree();
            return holds(tree);
        });
        return tree;
    }
    void Signal(const std::string& line) { EXPECT_EQ(instrument_.Command("signal " + line).rfind("ok", 0), 0u) << line; }
    static void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    std::string FileConfig() {
        LoopbackClient client(instrument_.Port(kHttpPort));
        EXPECT_TRUE(client.Send("GET /fileConfig HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
        const std::string all = client.ReadToClose();
        const size_t body = all.find("\r\n\r\n");
        return body == std::string::npos ? std::string() : all.substr(body + 4);
    }

    InstrumentProcess instrument_;
    std::unique_ptr<CommandLinkClient> link_;
};

// The row of a level v of A1 (-5..5 V) in screen 0 of S screens of an area
// h rows high: the screen less a row above and below.
double LevelRow(double volts, int screens, int areaHeight) {
    const double screen = static_cast<double>(areaHeight) / screens;
    return 1.0 + (5.0 - volts) / 10.0 * (screen - 2.0);
}

TEST_F(FtPageSystem, ADcLevelLiesOnItsRowInTheScreenAndInTheTraceBitmap) {
    const std::vector<std::string> tree = Tree();
    ASSERT_FALSE(RectOf(tree, "grdPgFT").w == 0) << "the page is shown";
    for (int screens : {1, 3}) {
        if (screens == 3) {
            for (const char* line : {"*REM", "GRID 3,G10Coarse"}) EXPECT_TRUE(link_->SendLine(line)) << line;
            EXPECT_EQ(link_->Query("GRID ?").rfind(":GRID  3", 0), 0u);
            OpenPage();
        }
        const Rect area = RectOf(Tree(), "grdVoieFt");
        ASSERT_GT(area.w, 100);
        ASSERT_GT(area.h, 100);
        for (const char* level : {"-2.5", "0", "2.5", "4"}) {
            Signal(std::string("A1 dc ") + level);
            const double expected = LevelRow(std::atof(level), screens, area.h);
            // The bitmap's pixel (x, y) is the trace area's point (x, y). The
            // two pictures are taken one after the other, and a screen taken
            // while the new level crosses it can read a row off the level
            // it settles on: each pair is taken until both agree.
            double onScreen = -1, inBitmap = -1;
            instrument_.WaitUntil([&] {
                onScreen = ColourRow(Capture("screen", "screen.png"), area, Pixel(kA1Colour));
                if (std::fabs(onScreen - expected) > 1.5) return false;
                inBitmap = ColourRow(Capture("trace", "trace.png"), Rect{0, 0, area.w, area.h}, Pixel(kA1Colour));
                return std::fabs(inBitmap - onScreen) <= 1.0;
            });
            EXPECT_NEAR(onScreen, expected, 1.5) << level << " V on " << screens << " screens";
            EXPECT_NEAR(inBitmap, onScreen, 1.0) << level << " V on " << screens << " screens";
        }
    }
}

TEST_F(FtPageSystem, TilesShowTheRecordedValuesAndTheOthersOff) {
    Signal("A1 dc 2.5");
    ASSERT_TRUE(TileReads("grdA1_0", 2.5));
    const std::vector<std::string> tree = Tree();
    const std::vector<std::string> a1 = ChildTexts(tree, "grdA1_0", 4);
    ASSERT_EQ(a1.size(), 4u);
    EXPECT_EQ(a1[1], "A1 ");
    EXPECT_EQ(a1[2].rfind("=", 0), 0u) << a1[2];
    EXPECT_NEAR(std::atof(a1[2].c_str() + 1), 2.5, 0.01) << a1[2];
    EXPECT_NE(a1[3].find("V"), std::string::npos) << a1[3];
    const std::vector<std::string> a3 = ChildTexts(tree, "grdA3_0", 4);
    ASSERT_EQ(a3.size(), 4u);
    EXPECT_EQ(a3[1], "A3 ");
    EXPECT_EQ(a3[2], "= Off");
    EXPECT_EQ(a3[3], "-");
    // Texts laid out (a box of their own) fit it.
    for (const std::string& line : tree) {
        if (line.size() > 4 && line.compare(line.size() - 4, 4, ",0,0") == 0) continue;
        EXPECT_EQ(line.find(" clipped"), std::string::npos) << line;
    }
}

TEST_F(FtPageSystem, TheTimeBaseReadsUnderTheChartAndOnItsButton) {
    const std::vector<std::string> tree = Tree();
    const std::vector<std::string> axis = ChildTexts(tree, "grdEchelleXFt", 11);
    ASSERT_EQ(axis.size(), 11u);
    EXPECT_EQ(axis[5], "100 ms/div.");
    const std::vector<std::string> caption = ChildTexts(tree, "btngrdBoutonFt_5", 1);
    ASSERT_EQ(caption.size(), 1u);
    EXPECT_EQ(caption[0], "Base de temps 100 ms/div.") << "two lines: the caption, the time base";
}

// Columns where A2's trace jumps from one row to another far away: the
// edges of a square wave.
std::vector<int> EdgeColumns(const Image& image, const Rect& area, uint32_t colour) {
    std::vector<int> edges;
    for (int x = area.x; x < area.x + area.w; ++x) {
        int top = -1, bottom = -1;
        for (int y = area.y; y < area.y + area.h; ++y) {
            if (image.At(x, y) != colour) continue;
            if (top < 0) top = y;
            bottom = y;
        }
        if (top >= 0 && bottom - top > area.h / 8) edges.push_back(x - area.x);
    }
    // One column an edge.
    std::vector<int> merged;
    for (int x : edges)
        if (merged.empty() || x - merged.back() > 3) merged.push_back(x);
    return merged;
}

// Whether every column of the plot from `from` to `to` holds A1's flat
// level or A2's trace. A renderer short of time on a busy machine passes
// over rows and leaves their columns blank: an edge there is not seen, and
// where drawing resumes the two levels join in what looks like an edge.
bool DrawnBetween(const Image& image, const Rect& area, double from, double to) {
    const int first = std::max(0, static_cast<int>(std::floor(from)));
    const int last = std::min(area.w - 1, static_cast<int>(std::ceil(to)));
    for (int x = first; x <= last; ++x)
        if (!ColumnHoldsAny(image, area.x + x, area.y, area.y + area.h, {Pixel(kA1Colour), Pixel(kA2Colour)}))
            return false;
    return true;
}

// The edges of A2's square on the screen. One can stand on the plot's
// border at the instant of a capture, the trace needs its time to cross the
// plot, and a machine too busy to keep the tick loses samples or leaves
// columns blank for a while: captures are taken until one shows `count`
// neighbouring edges `spacing` columns apart, each with a quarter division
// drawn either side and every column between them drawn, so that no edge
// between them can have been missed.
std::vector<int> FtPageSystem::SquareEdges(const char* name, const Rect& area, double spacing, size_t count) {
    const double quarter = area.w / 40.0;
    const auto neighbours = [&](const Image& image) {
        std::vector<int> edges;
        for (int x : EdgeColumns(image, area, Pixel(kA2Colour)))
            if (DrawnBetween(image, area, x - quarter, x + quarter)) edges.push_back(x);
        std::vector<int> run;
        for (int x : edges) {
            const bool follows = !run.empty() && std::fabs(x - run.back() - spacing) <= area.w / 20.0 &&
                                 DrawnBetween(image, area, run.back(), x);
            if (!follows) run.clear();
            run.push_back(x);
            if (run.size() == count) return run;
        }
        return std::vector<int>();
    };
    std::vector<int> found;
    CaptureWhen("screen", name, [&](const Image& image) {
        found = neighbours(image);
        return !found.empty();
    });
    return found;
}

TEST_F(FtPageSystem, ASquareWavesEdgesStandHalfThePlotApartAndMoveOn) {
    Signal("A2 square 4 1");
    const Rect area = RectOf(Tree(), "grdVoieFt");
    const std::vector<int> edges = SquareEdges("square.png", area, area.w / 2.0, 2);
    EXPECT_EQ(edges.size(), 2u) << "no capture showed 2 neighbouring edges half the plot apart";
}

TEST_F(FtPageSystem, TheSavedSetupHoldsTheChartKindAndThePagesChannels) {
    const std::string setup = FileConfig();
    ASSERT_EQ(setup.size(), kSetupSize);
    EXPECT_EQ(setup[kChartKind], 0);
    // Module A's page: A1 to A20, then FA1 to FA4 (channels 204-207).
    uint32_t words[8];
    memcpy(words, setup.data() + kShownChannels, sizeof words);
    const uint32_t expected[8] = {0xFFFFFu, 0, 0, 0, 0, 0, 0xF000u, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(words[i], expected[i]) << "word " << i;
}

class FtPageAt200ms : public FtPageSystem {
protected:
    void SetUp() override { StartWith(26, 1); }
};

TEST_F(FtPageAt200ms, EdgesStandAQuarterApartAndTheTimeBaseReads200ms) {
    Signal("A2 square 4 1");
    const std::vector<std::string> tree = Tree();
    const std::vector<std::string> axis = ChildTexts(tree, "grdEchelleXFt", 11);
    ASSERT_EQ(axis.size(), 11u);
    EXPECT_EQ(axis[5], "200 ms/div.");
    const Rect area = RectOf(tree, "grdVoieFt");
    const std::vector<int> edges = SquareEdges("square200.png", area, area.w / 4.0, 3);
    EXPECT_EQ(edges.size(), 3u) << "no capture showed 3 neighbouring edges a quarter of the plot apart";
}

// The columns of the trace area where a vertical line of the colour runs
// over at least a quarter of the area's height (a dashed line included).
std::vector<int> LineColumns(const Image& image, const Rect& area, uint32_t colour) {
    std::vector<int> columns;
    for (int x = area.x; x < area.x + area.w && x < image.width; ++x) {
        int n = 0;
        for (int y = area.y; y < area.y + area.h && y < image.height; ++y) n += image.At(x, y) == colour ? 1 : 0;
        if (n > area.h / 4) columns.push_back(x - area.x);
    }
    return columns;
}
bool HasColumnNear(const std::vector<int>& columns, double x, double within) {
    for (int c : columns)
        if (std::fabs(c - x) <= within) return true;
    return false;
}
std::string QuotedText(const std::string& line) {
    const size_t open = line.find('"');
    const size_t close = line.rfind('"');
    return open != std::string::npos && close > open ? line.substr(open + 1, close - open - 1) : std::string();
}
std::string LineOf(const std::vector<std::string>& tree, const std::string& name) {
    for (const std::string& line : tree)
        if (line.find(" " + name + " ") != std::string::npos) return line;
    return "";
}

TEST_F(FtPageSystem, ATimeBasePickedInItsWindowRedrawsTheChartAtThatSpeed) {
    Signal("A2 square 4 1");
    ASSERT_TRUE(TouchWhenShown("btngrdBoutonFt_5"));
    std::vector<std::string> tree =
        TreeWhen([](const std::vector<std::string>& t) { return RectOf(t, "grdVitesseReticule").w > 0; });
    ASSERT_GT(RectOf(tree, "grdVitesseReticule").w, 0) << "the time-base window is open";
    EXPECT_NE(LineOf(tree, "rbtgrdVitesseReticule_8").find(" checked"), std::string::npos) << "100 ms/div. is the choice";
    EXPECT_EQ(ChildTexts(tree, "rbtgrdVitesseReticule_8", 1).at(0), "100 ms/div.");
    EXPECT_EQ(ChildTexts(tree, "rbtgrdVitesseReticule_9", 1).at(0), "200 ms/div.");
    ASSERT_TRUE(instrument_.TouchElement("rbtgrdVitesseReticule_9"));
    // The window closes and the page is built again at the new speed.
    const auto rebuiltAt200 = [](const std::vector<std::string>& t) {
        const std::vector<std::string> axis = ChildTexts(t, "grdEchelleXFt", 11);
        return RectOf(t, "grdVitesseReticule").w == 0 && axis.size() == 11 && axis[5] == "200 ms/div.";
    };
    tree = TreeWhen(rebuiltAt200);
    ASSERT_TRUE(rebuiltAt200(tree)) << "the axis reads 200 ms/div. with the window closed";
    EXPECT_EQ(ChildTexts(tree, "btngrdBoutonFt_5", 1).at(0), "Base de temps 200 ms/div.");
    std::string setup;
    for (InstrumentProcess::Deadline until; until.Pending(); until.Pause()) {
        setup = FileConfig();
        if (setup.size() == kSetupSize && setup[kTimeBase] == 26) break;
    }
    ASSERT_EQ(setup.size(), kSetupSize);
    EXPECT_EQ(setup[kTimeBase], 26) << "the choice is stored";
    const Rect area = RectOf(tree, "grdVoieFt");
    const std::vector<int> edges = SquareEdges("picked200.png", area, area.w / 4.0, 3);
    EXPECT_EQ(edges.size(), 3u) << "no capture showed 3 neighbouring edges a quarter of the plot apart";
}

// The layout by touch: the screen window's "+" makes two chart screens of
// the two recorded channels, the setup keeps it, and A1's level lies on its
// row of the first of the two.
TEST_F(FtPageSystem, TwoScreensLaidOutByTouchPutALevelOnItsRowOfTheFirst) {
    Signal("A1 dc 2.5");
    ASSERT_TRUE(TouchWhenShown("btngrdBoutonFt_0"));
    ASSERT_TRUE(TouchWhenShown("rbtngrdNbEcran_2"));
    ASSERT_TRUE(TouchWhenShown("btnEcranExit"));
    std::string setup;
    for (InstrumentProcess::Deadline until; until.Pending(); until.Pause()) {
        setup = FileConfig();
        if (setup.size() == kSetupSize && setup[kChartScreens] == 2) break;
    }
    ASSERT_EQ(setup.size(), kSetupSize);
    EXPECT_EQ(setup[kChartScreens], 2) << "two screens stored";
    const Rect area = RectOf(Tree(), "grdVoieFt");
    ASSERT_GT(area.h, 100);
    const double expected = LevelRow(2.5, 2, area.h);
    double onScreen = -1;
    for (InstrumentProcess::Deadline until; until.Pending() && std::fabs(onScreen - expected) > 1.5; until.Pause())
        onScreen = ColourRow(Capture("screen", "twoscreens.png"), area, Pixel(kA1Colour));
    EXPECT_NEAR(onScreen, expected, 1.5) << "2.5 V in the first of two screens";
}

TEST_F(FtPageSystem, AFrozenChartStandsStillAndItsTimeCursorsFollowTheFinger) {
    Signal("A1 dc -2.5");
    Signal("A2 square 4 2");
    ASSERT_TRUE(TileReads("grdA1_0", -2.5));
    // The cursors read the frozen trace: the new level has crossed it.
    const Rect plot = RectOf(Tree(), "grdVoieFt");
    CaptureWhen("trace", "level.png", [&](const Image& image) {
        // Every column, the first included, at the level: a whole screen of it.
        for (int x = 0; x < plot.w && x < image.width; x += 8) {
            if (std::fabs(ColourRow(image, Rect{x, 0, 1, plot.h}, Pixel(kA1Colour)) - LevelRow(-2.5, 1, plot.h)) > 1.5)
                return false;
        }
        return true;
    });
    ASSERT_TRUE(TouchWhenShown("btngrdBoutonFt_3"));
    std::vector<std::string> tree;
    for (InstrumentProcess::Deadline until; until.Pending(); until.Pause()) {
        tree = Tree();
        if (LineOf(tree, "btngrdBoutonFt_4").find(" visible") != std::string::npos) break;
    }
    EXPECT_NE(LineOf(tree, "btngrdBoutonFt_4").find(" visible"), std::string::npos) << "Relancer is offered";
    EXPECT_EQ(ChildTexts(tree, "btngrdBoutonFt_4", 1).at(0), "Relancer");
    EXPECT_NE(LineOf(tree, "btngrdBoutonFt_3").find(" collapsed"), std::string::npos);
    // The frozen chart is drawn again whole, over several updates on a slow
    // machine: it is compared once it stands, two pictures in a row alike
    // (a running chart never gives two).
    Image first = Capture("trace", "frozen1.png");
    instrument_.WaitUntil([&] {
        const Image again = Capture("trace", "frozen1.png");
        const bool still = again.pixels == first.pixels;
        first = again;
        return still;
    });
    // A time of the chart's own: half a second in which a running chart
    // would have moved on.
    Wait(500);
    const Image second = Capture("trace", "frozen2.png");
    ASSERT_EQ(first.width, second.width);
    EXPECT_TRUE(first.pixels == second.pixels) << "the frozen chart does not move";

    ASSERT_TRUE(TouchWhenShown("btngrdBoutonFt_8"));
    tree = TreeWhen([](const std::vector<std::string>& t) {
        return LineOf(t, "txtCurseurFt").find(" visible") != std::string::npos;
    });
    const Rect area = RectOf(tree, "grdVoieFt");
    ASSERT_GT(area.w, 100);
    std::vector<int> lines = LineColumns(Capture("screen", "cursors.png"), area, Pixel(kCursorColour));
    EXPECT_TRUE(HasColumnNear(lines, 1 + area.w * 0.1, 1.5)) << "cursor 1 at 100 thousandths";
    EXPECT_TRUE(HasColumnNear(lines, 1 + area.w * 0.2, 1.5)) << "cursor 2 at 200 thousandths";
    ASSERT_NE(LineOf(tree, "txtCurseurFt").find(" visible"), std::string::npos);

    // Cursor 1 dragged to the middle of the chart.
    const int y = area.y + area.h / 2;
    const std::string down = std::to_string(area.x + 1 + area.w / 10) + " " + std::to_string(y);
    const std::string middle = std::to_string(area.x + area.w / 2) + " " + std::to_string(y);
    EXPECT_EQ(instrument_.Command("touch down " + down), "ok touch down " + down + " taken");
    EXPECT_EQ(instrument_.Command("touch move " + middle), "ok touch move " + middle + " taken");
    EXPECT_EQ(instrument_.Command("touch up"), "ok touch up " + middle + " taken");
    lines = LineColumns(CaptureWhen("screen", "dragged.png",
                                    [&](const Image& image) {
                                        return HasColumnNear(LineColumns(image, area, Pixel(kCursorColour)),
                                                             1 + area.w / 2.0, 1.5);
                                    }),
                        area, Pixel(kCursorColour));
    EXPECT_TRUE(HasColumnNear(lines, 1 + area.w / 2.0, 1.5)) << "cursor 1 in the middle";
    EXPECT_FALSE(HasColumnNear(lines, 1 + area.w * 0.1, 1.5)) << "and no longer at 100";
    // The read-out is written on a pass of its own beside the drawn cursor.
    tree = TreeWhen([](const std::vector<std::string>& t) {
        const std::string text = QuotedText(LineOf(t, "txtCurseurFt"));
        return text.rfind("\xCE\x94 T=", 0) == 0 && std::fabs(std::atof(text.c_str() + 5) + 300.0) <= 15.0;
    });
    const std::string delta = QuotedText(LineOf(tree, "txtCurseurFt"));
    // T2 - T1: 200 - 500 thousandths of a 1 s chart.
    ASSERT_EQ(delta.rfind("\xCE\x94 T=", 0), 0u) << delta;
    EXPECT_NEAR(std::atof(delta.c_str() + 5), -300.0, 15.0) << delta;
    EXPECT_NE(delta.find("ms"), std::string::npos) << delta;
    const std::vector<std::string> a1 = ChildTexts(tree, "grdA1_0", 4);
    ASSERT_EQ(a1.size(), 4u);
    bool minus = false;
    for (const std::string& text : a1) minus = minus || text.find("-2.5") != std::string::npos;
    EXPECT_TRUE(minus) << "A1's tile keeps its minus sign: " << a1[0] << "|" << a1[1] << "|" << a1[2] << "|" << a1[3];

    // The release made cursor 2 the one a far tap moves.
    const std::string far = std::to_string(area.x + 1 + area.w * 8 / 10) + " " + std::to_string(y);
    EXPECT_EQ(instrument_.Command("touch down " + far), "ok touch down " + far + " taken");
    EXPECT_EQ(instrument_.Command("touch up"), "ok touch up " + far + " taken");
    lines = LineColumns(CaptureWhen("screen", "far.png",
                                    [&](const Image& image) {
                                        return HasColumnNear(LineColumns(image, area, Pixel(kCursorColour)),
                                                             1 + area.w * 0.8, 2.0);
                                    }),
                        area, Pixel(kCursorColour));
    EXPECT_TRUE(HasColumnNear(lines, 1 + area.w * 0.8, 2.0)) << "cursor 2 at the tap";
    EXPECT_TRUE(HasColumnNear(lines, 1 + area.w / 2.0, 1.5)) << "cursor 1 stays";
    EXPECT_FALSE(HasColumnNear(lines, 1 + area.w * 0.2, 1.5));

    ASSERT_TRUE(TouchWhenShown("btngrdBoutonFt_4"));
    for (InstrumentProcess::Deadline until; until.Pending(); until.Pause()) {
        tree = Tree();
        if (LineOf(tree, "btngrdBoutonFt_3").find(" visible") != std::string::npos) break;
    }
    EXPECT_NE(LineOf(tree, "btngrdBoutonFt_3").find(" visible"), std::string::npos) << "the chart runs again";
    EXPECT_NE(LineOf(tree, "plnCurseur1").find(" collapsed"), std::string::npos) << "without its cursors";
}

TEST_F(FtPageSystem, TheArrowsStepTheDisplayPagesAndTheShownChannelsFollow) {
    const std::vector<std::string> names = {"Fonctions Logiques", "Perso. 2", "Perso. 1"};
    std::vector<std::string> tree = Tree();
    EXPECT_EQ(QuotedText(LineOf(tree, "LabelTitle_0")), "A1-A20");
    for (const std::string& name : names) {
        ASSERT_TRUE(TouchWhenShown("btngrdLeft"));
        std::string shown;
        for (InstrumentProcess::Deadline until; until.Pending() && shown != name; until.Pause()) shown = QuotedText(LineOf(Tree(), "LabelTitle_0"));
        EXPECT_EQ(shown, name);
        if (name == "Fonctions Logiques") {
            std::string setup;
            for (InstrumentProcess::Deadline until; until.Pending(); until.Pause()) {
                setup = FileConfig();
                if (setup.size() == kSetupSize && (setup[kShownChannels] & 1) == 0) break;
            }
            ASSERT_EQ(setup.size(), kSetupSize);
            EXPECT_EQ(setup[kShownChannels] & 3, 0) << "A1 and A2 left the shown channels with their page";
        }
    }
    // Back past the first page: the last one.
    ASSERT_TRUE(TouchWhenShown("btngrdLeft"));
    ASSERT_TRUE(instrument_.WaitUntil([&] { return QuotedText(LineOf(Tree(), "LabelTitle_0")) != "Perso. 1"; }));
    ASSERT_TRUE(TouchWhenShown("btngrdRight"));
    std::string shown;
    for (InstrumentProcess::Deadline until; until.Pending() && shown != "Perso. 1"; until.Pause()) shown = QuotedText(LineOf(Tree(), "LabelTitle_0"));
    EXPECT_EQ(shown, "Perso. 1") << "the arrows wrap";
}

TEST_F(FtPageSystem, ALevelCursorOnTheTraceReadsItsLevelAndItsZoomIsUndone) {
    Signal("A1 dc -2.5");
    ASSERT_TRUE(TileReads("grdA1_0", -2.5));
    ASSERT_TRUE(TouchWhenShown("btngrdBoutonFt_3"));
    ASSERT_TRUE(TouchWhenShown("btngrdBoutonFt_9"));
    std::vector<std::string> tree = TreeWhen([](const std::vector<std::string>& t) {
        return QuotedText(LineOf(t, "txtCurseurV1")).rfind("V1=", 0) == 0;
    });
    const Rect area = RectOf(tree, "grdVoieFt");
    // Level cursor 1 at 333 thousandths of A1's zone, dragged onto the trace.
    const double zone = area.h - 2.0;
    const int x = area.x + area.w * 3 / 4;
    const int from = area.y + static_cast<int>(1 + zone * 0.333);
    const int to = area.y + static_cast<int>(std::lround(LevelRow(-2.5, 1, area.h)));
    const std::string down = std::to_string(x) + " " + std::to_string(from);
    const std::string onTrace = std::to_string(x) + " " + std::to_string(to);
    EXPECT_EQ(instrument_.Command("touch down " + down), "ok touch down " + down + " taken");
    EXPECT_EQ(instrument_.Command("touch move " + onTrace), "ok touch move " + onTrace + " taken");
    EXPECT_EQ(instrument_.Command("touch up"), "ok touch up " + onTrace + " taken");
    tree = TreeWhen([&](const std::vector<std::string>& t) {
        const std::string text = QuotedText(LineOf(t, "txtCurseurV1"));
        return text.rfind("V1=", 0) == 0 && std::fabs(std::atof(text.c_str() + 3) + 2.5) <= 10.0 / zone + 0.01;
    });
    const std::string v1 = QuotedText(LineOf(tree, "txtCurseurV1"));
    ASSERT_EQ(v1.rfind("V1=", 0), 0u) << v1;
    EXPECT_NEAR(std::atof(v1.c_str() + 3), -2.5, 10.0 / zone + 0.01) << v1;

    const std::string before = FileConfig();
    ASSERT_EQ(before.size(), kSetupSize);
    ASSERT_TRUE(TouchWhenShown("btngrdBoutonFt_11"));
    std::string zoomed;
    for (InstrumentProcess::Deadline until; until.Pending(); until.Pause()) {
        zoomed = FileConfig();
        if (zoomed.size() == kSetupSize && zoomed.compare(kRange, 4, before, kRange, 4) != 0) break;
    }
    ASSERT_EQ(zoomed.size(), kSetupSize);
    EXPECT_NE(zoomed.substr(kRange, 4), before.substr(kRange, 4)) << "A1's span follows the cursors";
    EXPECT_NE(zoomed.substr(kZeroPosition, 4), before.substr(kZeroPosition, 4)) << "and its centre";
    ASSERT_TRUE(TouchWhenShown("btngrdBoutonFt_28"));
    std::string undone;
    for (InstrumentProcess::Deadline until; until.Pending(); until.Pause()) {
        undone = FileConfig();
        if (undone.size() == kSetupSize && undone.compare(kRange, 4, before, kRange, 4) == 0) break;
    }
    ASSERT_EQ(undone.size(), kSetupSize);
    EXPECT_EQ(undone.substr(kRange, 4), before.substr(kRange, 4)) << "undo puts the span back";
    EXPECT_EQ(undone.substr(kZeroPosition, 4), before.substr(kZeroPosition, 4)) << "and the centre";
}

// ---- stored runs reviewed on the page

// Taps the shown element whose caption is text.
bool TapText(InstrumentProcess& instrument, const std::string& text) {
    std::string shown;
    const bool found = instrument.WaitUntil([&] {
        for (const std::string& line : instrument.ListCommand("tree")) {
            if (line.find("\"" + text + "\"") == std::string::npos || line.find(" visible") == std::string::npos) continue;
            int x = 0, y = 0, w = 0, h = 0;
            const size_t at = line.rfind(" @");
            if (at == std::string::npos || sscanf(line.c_str() + at, " @%d,%d,%d,%d", &x, &y, &w, &h) != 4 || w == 0) continue;
            shown = line;
            return true;
        }
        return false;
    });
    return found && instrument.TapLine(shown);
}

// A run of the given mode recorded over the link, a second long. Its end
// shows the chart page again, closing every window over it, after the link
// already reports the run off: the page is built once more (page_shows)
// before the test goes on.
void RecordRun(InstrumentProcess& instrument, CommandLinkClient& link, const char* mode, int ms) {
    for (const char* line : {"*REM", mode, "RECord ON", "RECord TRIG"}) ASSERT_TRUE(link.SendLine(line)) << line;
    // The run's own length.
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    const std::string shows = instrument.Status()["page_shows"];
    ASSERT_FALSE(shows.empty()) << instrument.Command("status");
    ASSERT_TRUE(link.SendLine("RECord OFF"));
    std::string state;
    // A loaded machine takes seconds to end the run.
    for (InstrumentProcess::Deadline until; until.Pending() && state != ":RECORD OFF";) {
        state = link.Query("RECord ?");
        if (state != ":RECORD OFF") std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(state, ":RECORD OFF");
    EXPECT_TRUE(instrument.WaitUntil([&] { return instrument.Status()["page_shows"] != shows; }))
        << "the end of the run shows the chart page again: " << instrument.Command("status");
    // The page's keys are touched next: the link in local mode first, and
    // the screen once it has dropped its remote cover.
    ASSERT_TRUE(link.Local());
    ASSERT_TRUE(instrument.WaitLocal());
}

// A file run recorded at one level, then a second at another while the
// live level has moved since: the first file, loaded back by touch in the
// file window and the playback window, shows its own level on the chart
// page, with its review buttons, in place of the second run's.
TEST_F(FtPageSystem, ARecordingLoadedByTouchIsDrawnAtItsRecordedLevel) {
    Signal("A1 dc 2.5");
    ASSERT_TRUE(TileReads("grdA1_0", 2.5));
    RecordRun(instrument_, *link_, "MODE FILE", 2000);
    // The chart's tiles now read the stored file: the live level is asked
    // of the board.
    Signal("A1 dc -1");
    ASSERT_TRUE(instrument_.WaitUntil([&] {
        const std::string reply = instrument_.Command("value A1");
        const size_t at = reply.find('=');
        return at != std::string::npos && std::fabs(std::atof(reply.c_str() + at + 1) + 1.0) <= 0.01;
    }));
    RecordRun(instrument_, *link_, "MODE FILE", 2000);
    Signal("A1 dc -2.5");
    ASSERT_TRUE(instrument_.WaitPage(10));
    // The page built again at the run's end is read once laid out.
    Rect area;
    instrument_.WaitUntil([&] { return (area = RectOf(Tree(), "grdVoieFt")).h > 100; });
    ASSERT_GT(area.h, 100);
    const double recorded = LevelRow(2.5, 1, area.h);
    const double second = LevelRow(-1.0, 1, area.h);
    const double live = LevelRow(-2.5, 1, area.h);
    const auto near = [](double level) { return [level](double row) { return std::fabs(row - level) <= 1.5; }; };
    double row = A1RowWhen("second.png", area, near(second));
    EXPECT_NEAR(row, second, 1.5) << "the second run's file first";

    ASSERT_EQ(instrument_.Command("popup 39"), "ok popup 39 Wnd_BlocFichier");
    ASSERT_TRUE(TouchWhenShown("btngrdBlocFichier_4")) << "Lire fichier";
    ASSERT_TRUE(TapText(instrument_, "File_Record_0001.rec"));
    ASSERT_TRUE(TouchWhenShown("btngrdFichier_6")) << "the file window's open button";
    ASSERT_TRUE(TouchWhenShown("btngrdPlay_2")) << "the playback window's load button";
    ASSERT_TRUE(instrument_.WaitPage(10));
    std::vector<std::string> tree;
    // Every state asserted below, the windows' removal and the review's
    // layout, comes on its own pass: the tree is read once it shows them all.
    const auto reviewShown = [](const std::vector<std::string>& now) {
        return LineOf(now, "Wnd_Play").empty() && LineOf(now, "Wnd_Fichier").empty() &&
               LineOf(now, "btngrdBoutonFt_15").find(" visible") != std::string::npos &&
               LineOf(now, "btngrdBoutonFt_3").find(" collapsed") != std::string::npos;
    };
    for (InstrumentProcess::Deadline until; until.Pending(); until.Pause()) {
        tree = Tree();
        if (reviewShown(tree)) break;
    }
    EXPECT_TRUE(LineOf(tree, "Wnd_Fichier").empty()) << "the windows are gone";
    EXPECT_NE(LineOf(tree, "btngrdBoutonFt_15").find(" visible"), std::string::npos) << "the review's block and file button";
    EXPECT_NE(LineOf(tree, "btngrdBoutonFt_3").find(" collapsed"), std::string::npos) << "no freezing of a review";
    row = A1RowWhen("review.png", area, near(recorded));
    EXPECT_NEAR(row, recorded, 1.5) << "the recording's level, not the live one";
    // The live signal does not take the chart back while the record shows:
    // a second in which a live chart would have moved to the live level.
    // The plot is then compared once it holds a whole A1 line again (a
    // redraw of the review clears it first), wherever that line lies.
    Wait(1000);
    const double later = A1RowWhen("later.png", area, [](double row) { return row >= 0; });
    EXPECT_NEAR(later, recorded, 1.5) << "the live level is " << live;
}

// A run that has ended is shown as stored data: the chart keeps the level
// the run stored while the live level moves on, and the status bar names
// what is shown (the memory block, or the file a file run wrote), its
// trigger and its points per channel, instead of the line of a run.
struct EndedRun {
    const char* name;
    const char* mode;
    const char* stored;  // the status bar's text of the stored run
};

class EndedRunSystem : public FtPageSystem, public ::testing::WithParamInterface<EndedRun> {};

TEST_P(EndedRunSystem, StaysOnTheChartAsItsStoredRun) {
    const EndedRun& run = GetParam();
    Signal("A1 dc 2.5");
    ASSERT_TRUE(TileReads("grdA1_0", 2.5));
    RecordRun(instrument_, *link_, run.mode, 1500);
    Signal("A1 dc -2.5");
    ASSERT_TRUE(instrument_.WaitPage(10));
    // The status bar's two text lines, by the texts they hold.
    std::string stored;
    std::string points;
    std::string shown;
    for (InstrumentProcess::Deadline until; until.Pending() && (points.empty() || stored.empty()); until.Pause()) {
        shown.clear();
        for (const std::string& line : ChildTexts(Tree(), "grdStatus", 40)) {
            if (!line.empty()) shown += "[" + line + "]";
            if (line.find(run.stored) != std::string::npos) stored = line;
            if (line.find("points/voie") != std::string::npos) points = line;
        }
    }
    EXPECT_NE(stored.find("D\xC3\xA9" "cl."), std::string::npos) << "the stored run, its period and trigger: " << shown;
    EXPECT_FALSE(points.empty()) << "the points per channel: " << shown;

    // The page built again at the run's end is read once laid out.
    Rect area;
    instrument_.WaitUntil([&] { return (area = RectOf(Tree(), "grdVoieFt")).h > 100; });
    ASSERT_GT(area.h, 100);
    const double recorded = LevelRow(2.5, 1, area.h);
    const double row = A1RowWhen("stored.png", area, [&](double r) { return std::fabs(r - recorded) <= 1.5; });
    EXPECT_NEAR(row, recorded, 1.5) << "the run's level";
    // A second in which a live chart would have moved to the live level;
    // the plot is compared once it holds a whole A1 line again (a redraw
    // clears it first), wherever that line lies.
    Wait(1000);
    EXPECT_NEAR(A1RowWhen("later.png", area, [](double r) { return r >= 0; }), recorded, 1.5)
        << "the live signal does not take the chart back";
}

INSTANTIATE_TEST_SUITE_P(EndedRuns, EndedRunSystem,
                         ::testing::Values(EndedRun{"MemoryRun", "MODE MEMory", "1/1 "},
                                           EndedRun{"FileRun", "MODE FILE", "File_Record_0001.rec"}),
                         [](const ::testing::TestParamInfo<EndedRun>& info) { return std::string(info.param.name); });

// A memory run reviewed on the page: the review bar follows the window the
// zoom and the arrows choose, and the whole record disables it.
TEST_F(FtPageSystem, AMemoryRunIsScrolledWithTheReviewBarByTouch) {
    Signal("A2 square 4 2");
    RecordRun(instrument_, *link_, "MODE MEMory", 2500);
    ASSERT_TRUE(instrument_.WaitPage(10));
    std::vector<std::string> tree;
    // The review layout, its bar and the bar's state are read once all shown.
    for (InstrumentProcess::Deadline until; until.Pending(); until.Pause()) {
        tree = Tree();
        if (LineOf(tree, "btngrdBoutonFt_15").find(" visible") != std::string::npos &&
            LineOf(tree, "grdSlider").find(" visible") != std::string::npos &&
            LineOf(tree, "sldgrdSlider_1").find(" disabled") != std::string::npos)
            break;
    }
    ASSERT_NE(LineOf(tree, "btngrdBoutonFt_15").find(" visible"), std::string::npos) << "the review layout";
    ASSERT_NE(LineOf(tree, "grdSlider").find(" visible"), std::string::npos) << "the review bar";
    EXPECT_NE(LineOf(tree, "sldgrdSlider_1").find(" disabled"), std::string::npos) << "the whole record: no scrolling";
    // Time cursors, then a zoom into half the record: the bar can move.
    ASSERT_TRUE(TouchWhenShown("btngrdBoutonFt_8"));
    ASSERT_TRUE(TouchWhenShown("btngrdBoutonFt_14"));
    for (InstrumentProcess::Deadline until; until.Pending(); until.Pause()) {
        tree = Tree();
        if (LineOf(tree, "sldgrdSlider_1").find(" disabled") == std::string::npos) break;
    }
    ASSERT_EQ(LineOf(tree, "sldgrdSlider_1").find(" disabled"), std::string::npos) << "a part of the record";
    const auto valueOf = [this] {
        const std::string line = LineOf(Tree(), "sldgrdSlider_1");
        const size_t at = line.find(" value=");
        return at == std::string::npos ? -1.0 : std::atof(line.c_str() + at + 7);
    };
    const double start = valueOf();
    ASSERT_TRUE(TouchWhenShown("rbtngrdSlider_2"));
    double moved = start;
    for (InstrumentProcess::Deadline until; until.Pending() && moved <= start; until.Pause()) moved = valueOf();
    EXPECT_GT(moved, start) << "the forward arrow moves the window on";
    ASSERT_TRUE(TouchWhenShown("rbtngrdSlider_0"));
    double back = moved;
    for (InstrumentProcess::Deadline until; until.Pending() && back >= moved; until.Pause()) back = valueOf();
    EXPECT_LT(back, moved) << "and the back arrow back";
    // Out again to the whole record: the bar is disabled once more.
    ASSERT_TRUE(TouchWhenShown("btngrdBoutonFt_13"));
    for (InstrumentProcess::Deadline until; until.Pending(); until.Pause()) {
        tree = Tree();
        if (LineOf(tree, "sldgrdSlider_1").find(" disabled") != std::string::npos) break;
    }
    EXPECT_NE(LineOf(tree, "sldgrdSlider_1").find(" disabled"), std::string::npos);
}

// The GO/NO-GO template edited by touch on page 17, reached from the
// recording page over a stored memory run: the amplitude tolerance stepped
// up, the template saved twice, and the file holds envelopes as wide as the
// two tolerances.
TEST_F(FtPageSystem, TheTemplateIsEditedAndSavedByTouchFromTheRecordingPage) {
    Signal("A1 dc 2.5");
    RecordRun(instrument_, *link_, "MODE MEMory", 1500);
    for (const char* line : {"*REM", "MODE GONOgo"}) ASSERT_TRUE(link_->SendLine(line)) << line;
    // Remote mode, had the link not yet run the lines before, would come
    // after a local mode seen at once, and take the touches below.
    ASSERT_TRUE(link_->Local());
    ASSERT_TRUE(instrument_.WaitPage(10));
    ASSERT_TRUE(instrument_.WaitLocal());
    // The new mode shows the chart page again from the main loop: the page
    // asked for next comes after it.
    ASSERT_TRUE(instrument_.WaitLoopPasses());
    ASSERT_EQ(instrument_.Command("page 4"), "ok page 4 Page_Trigger");
    ASSERT_TRUE(TouchWhenShown("btngrdGabarit_2")) << "the template editor's button of the recording page";
    ASSERT_TRUE(instrument_.WaitPage(17));
    std::vector<std::string> tree;
    for (InstrumentProcess::Deadline until; until.Pending(); until.Pause()) {
        tree = Tree();
        if (LineOf(tree, "grdBoutonsGabarit").find(" visible") != std::string::npos) break;
    }
    ASSERT_NE(LineOf(tree, "grdBoutonsGabarit").find(" visible"), std::string::npos) << "the template bar";
    const auto tolerance = [this] {
        const std::vector<std::string> tree = Tree();
        std::string text = QuotedText(LineOf(tree, "btngrdBoutonsGabarit_5"));
        if (text.empty()) text = ChildTexts(tree, "btngrdBoutonsGabarit_5", 1).at(0);
        return std::atoi(text.c_str());
    };
    const std::filesystem::path file = instrument_.root() / "FlashDisk" / "GONOGO.bin";
    const auto save = [&] {
        std::filesystem::remove(file);
        EXPECT_TRUE(TouchWhenShown("btngrdBoutonsGabarit_14"));
        bool saved = false;
        for (InstrumentProcess::Deadline until; until.Pending() && !saved; until.Pause())
            for (const std::string& line : Tree()) saved = saved || line.find("Gabarit enregistr\xC3\xA9") != std::string::npos;
        EXPECT_TRUE(saved) << "the saved message";
        const std::string bytes = ReadFile(file);
        EXPECT_EQ(bytes.size(), 8000u);
        uint16_t lower = 0, upper = 0;
        if (bytes.size() == 8000u) {
            // The middle point of the 1,000: lower limits, then upper ones.
            memcpy(&lower, bytes.data() + 2 * 500, 2);
            memcpy(&upper, bytes.data() + 2000 + 2 * 500, 2);
        }
        // The message is closed before the next touch.
        for (const char* close : {"btnInfo", "btnInformation"}) {
            if (!LineOf(Tree(), close).empty()) {
                EXPECT_TRUE(instrument_.TouchElement(close));
            }
        }
        EXPECT_TRUE(instrument_.WaitUntil([&] {
            const std::vector<std::string> now = Tree();
            return LineOf(now, "btnInfo").empty() && LineOf(now, "btnInformation").empty();
        })) << "the message closed";
        return static_cast<int>(upper) - static_cast<int>(lower);
    };
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(TouchWhenShown("rbtngrdBoutonsGabarit_7"));
    ASSERT_TRUE(instrument_.WaitUntil([&] { return tolerance() > 0; }));
    const int first = tolerance();
    ASSERT_GT(first, 0);
    const int firstWidth = save();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(TouchWhenShown("rbtngrdBoutonsGabarit_7"));
    instrument_.WaitUntil([&] { return tolerance() == first + 3; });
    const int second = tolerance();
    EXPECT_EQ(second, first + 3) << "each step one more";
    const int secondWidth = save();
    ASSERT_GT(firstWidth, 0);
    EXPECT_EQ(secondWidth * first, firstWidth * second) << "the envelope's width follows the tolerance";
    // Stepped down past 0 it stays at 0.
    for (int i = 0; i < second + 2; ++i) ASSERT_TRUE(TouchWhenShown("rbtngrdBoutonsGabarit_6"));
    instrument_.WaitUntil([&] { return tolerance() == 0; });
    EXPECT_EQ(tolerance(), 0);
}

// Full screen by the tool bar's button and out again by its cross: the
// value panel, or the strip with its show button when the panel was hidden,
// stands painted where it was, with no need to enter the page again.
TEST_F(FtPageSystem, OutOfFullScreenByItsCrossTheValuePanelOrItsShowButtonIsBack) {
    for (bool panelShown : {true, false}) {
        SCOPED_TRACE(panelShown ? "panel shown" : "panel hidden");
        const std::string expected = panelShown ? "grdBargraph" : "btngrdDisplayDMM";
        if (!panelShown) {
            ASSERT_TRUE(TouchWhenShown("btngrdHideDMM"));
            ASSERT_TRUE(instrument_.WaitShown("btngrdDisplayDMM")) << "the panel hidden shows its show button";
        }
        const std::string shows = instrument_.Status()["page_shows"];
        ASSERT_TRUE(TouchWhenShown("btngrdBoutonFt_6"));
        ASSERT_TRUE(instrument_.WaitShown("btnPleinEcranFt")) << "full screen offers its cross";
        ASSERT_TRUE(TouchWhenShown("btnPleinEcranFt"));
        ASSERT_TRUE(instrument_.WaitShown(expected)) << "back from full screen";
        const Rect box = RectOf(Tree(), expected);
        ASSERT_GT(box.w, 0);
        // Painted, not a blank band: a panel of tiles or a button with its
        // arrow holds more than a background and an edge.
        const Image image = CaptureWhen("screen", "after_full_screen.png", [&](const Image& shot) {
            std::set<uint32_t> colours;
            for (int y = box.y; y < box.y + box.h; y += 2)
                for (int x = box.x; x < box.x + box.w; x += 2) colours.insert(shot.At(x, y));
            return colours.size() > 3;
        });
        std::set<uint32_t> colours;
        for (int y = box.y; y < box.y + box.h; y += 2)
            for (int x = box.x; x < box.x + box.w; x += 2) colours.insert(image.At(x, y));
        EXPECT_GT(colours.size(), 3u) << expected << " painted at " << box.x << "," << box.y;
        EXPECT_EQ(instrument_.Status()["page_shows"], shows) << "the page was not entered again";
    }
}

}  // namespace
