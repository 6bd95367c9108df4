// The XY page as a user sees it: two sines in quadrature on the board's
// inputs, their range set over the command link, the page opened from the
// home page by touch, and the figure the screen shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <cstdio>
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
#include "tests/system/loopback_client.h"
#include "tests/system/setup_offsets.h"
#include "tests/system/trace_png.h"
#include "tests/system/tree_labels.h"

namespace {

constexpr int kLinkPort = 23;
constexpr int kHttpPort = 8080;
constexpr double kPi = 3.14159265358979323846;

constexpr uint32_t kA1Colour = 0x20C0F0;  // red in the low byte
constexpr uint32_t kA2Colour = 0x30F030;
constexpr uint32_t kA3Colour = 0xF040F0;

void PutWord(std::string* image, size_t offset, uint32_t word) { std::memcpy(&(*image)[offset], &word, 4); }

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// The points of a colour inside an area, relative to the area's top left.
struct Points {
    std::vector<double> x, y;
};
Points PointsOf(const Image& image, const Rect& area, uint32_t colour) {
    Points points;
    for (int y = area.y; y < area.y + area.h && y < image.height; ++y)
        for (int x = area.x; x < area.x + area.w && x < image.width; ++x)
            if (image.At(x, y) == colour) {
                points.x.push_back(x - area.x);
                points.y.push_back(y - area.y);
            }
    return points;
}

class XyPageSystem : public ::testing::Test {
protected:
    void SetUp() override {
        std::string setup;
        ASSERT_TRUE(instrument_.FreshSetupWithoutChannels(&setup));
        // A module's first recorded input leaves the scan for seconds during
        // the module's temperature cycle, its old value standing in: A1 is
        // recorded at a steady level and the figure drawn by A2 and A3.
        setup[kRecordedChannels] = 7;  // A1, A2 and A3
        setup[kXChannel] = 1;          // A2 is X
        PutWord(&setup, kColours, kA1Colour);
        PutWord(&setup, kColours + 4, kA2Colour);
        PutWord(&setup, kColours + 8, kA3Colour);
        PutWord(&setup, kBackground, 0x101010);
        PutWord(&setup, kGrid, 0x606060);
        instrument_.PlaceFile("FlashDisk/qes580.cnf", setup);
        instrument_.PlaceFile("board.json", R"({ "signals": { "A1": "dc 0", "A2": "dc 0" } })");
        ASSERT_TRUE(instrument_.StartAndWaitReady());
        link_ = std::make_unique<CommandLinkClient>(instrument_.Port(kLinkPort));
        ASSERT_TRUE(link_->connected());
        for (const char* line : {"*REM", "CHannel A2", "RANGE 2,0,0", "CHannel A3", "RANGE 2,0,0"})
            EXPECT_TRUE(link_->SendLine(line)) << line;
        EXPECT_EQ(link_->Query("RANGE ?").rfind(":RANGE +2.000E+00,+0.000E+00", 0), 0u);
        Signal("A2 sine 0.8 1");
        Signal("A3 sine 0.8 1 0 90");
        // From the page the cover leads to: local mode, the menu key, then
        // the home page's XY button.
        ASSERT_TRUE(instrument_.WaitPage(10)) << "the cover leads to the chart page";
        EXPECT_TRUE(link_->SendLine("*LOC"));
        // The screen is locked in remote mode: touches wait for local.
        ASSERT_TRUE(instrument_.WaitLocal());
        ASSERT_TRUE(TouchWhenShown("btngrdStatus_38"));
        ASSERT_TRUE(instrument_.WaitPage(2)) << "the menu key leads home";
        ASSERT_TRUE(TouchWhenShown("btngrdVisu_0"));
        ASSERT_TRUE(instrument_.WaitPage(9)) << "the XY button leads to the XY page";
        bool shown = false;
        for (InstrumentProcess::Deadline until; until.Pending() && !shown; until.Pause()) shown = RectOf(Tree(), "grdVoieXY").w > 100;
        ASSERT_TRUE(shown) << "the tree shows the plot square";
    }
    void TearDown() override {
        link_.reset();
        EXPECT_EQ(instrument_.Stop(), 0) << instrument_.Log();
    }
    ::testing::AssertionResult TouchWhenShown(const std::string& name) { return instrument_.TapWhenShown(name); }
    std::vector<std::string> Tree() { return instrument_.ListCommand("tree"); }
    static Rect RectOf(const std::vector<std::string>& tree, const std::string& name) {
        Rect r;
        for (const std::string& line : tree) {
            if (line.find(" " + name + " ") == std::string::npos) continue;
            std::sscanf(line.c_str() + line.rfind('@'), "@%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h);
        }
        return r;
    }
    static bool TreeHasText(const std::vector<std::string>& tree, const std::string& text) {
        for (const std::string& line : tree)
            if (line.find("\"" + text + "\"") != std::string::npos) return true;
        return false;
    }
    Image Screen(const std::string& name) {
        const std::string path = (instrument_.root() / name).string();
        EXPECT_EQ(instrument_.Command("screen " + path), "ok " + path);
        return ReadPng(path);
    }
    std::string FileConfig() {
        LoopbackClient client(instrument_.Port(kHttpPort));
        EXPECT_TRUE(client.Send("GET /fileConfig HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
        const std::string all = client.ReadToClose();
        const size_t body = all.find("\r\n\r\n");
        return body == std::string::npos ? std::string() : all.substr(body + 4);
    }
    void Signal(const std::string& line) { EXPECT_EQ(instrument_.Command("signal " + line).rfind("ok", 0), 0u) << line; }
    static void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    InstrumentProcess instrument_;
    std::unique_ptr<CommandLinkClient> link_;
};

TEST_F(XyPageSystem, TwoSinesInQuadratureDrawACircleInThePlotSquare) {
    const std::vector<std::string> tree = Tree();
    // The tree writes the caption's line break as a blank.
    EXPECT_TRUE(TreeHasText(tree, "Voie X A2")) << "the X button names A2";
    const Rect square = RectOf(tree, "grdVoieXY");
    ASSERT_GT(square.w, 300);
    EXPECT_EQ(square.w, square.h) << "the plot is square";
    // A whole turn of the circle drawn, and more: the signals' own period.
    // A loaded machine may plot later: the screen is read once the turn is
    // round.
    Wait(3000);
    const auto sectorOf = [&](double px, double py) {
        return static_cast<int>((std::atan2(py - square.w / 2.0, px - square.w / 2.0) + kPi) / (kPi / 6)) % 12;
    };
    Points points;
    instrument_.WaitUntil([&] {
        points = PointsOf(Screen("circle.png"), square, Pixel(kA3Colour));
        bool drawn[12] = {};
        for (size_t i = 0; i < points.x.size(); ++i) drawn[sectorOf(points.x[i], points.y[i])] = true;
        return points.x.size() > 100u && std::all_of(std::begin(drawn), std::end(drawn), [](bool d) { return d; });
    });
    ASSERT_GT(points.x.size(), 100u) << "A3's points are drawn";
    double cx = 0, cy = 0;
    for (size_t i = 0; i < points.x.size(); ++i) {
        cx += points.x[i];
        cy += points.y[i];
    }
    cx /= points.x.size();
    cy /= points.y.size();
    const double side = square.w;
    EXPECT_NEAR(cx, side / 2, 0.03 * side) << "centroid x";
    EXPECT_NEAR(cy, side / 2, 0.03 * side) << "centroid y";
    // 0.8 V of a 2 V span about 0: a radius of 0.4 of the side, and the
    // whole turn drawn.
    bool sectors[12] = {};
    int outside = 0;
    for (size_t i = 0; i < points.x.size(); ++i) {
        const double dx = points.x[i] - side / 2;
        const double dy = points.y[i] - side / 2;
        const double r = std::hypot(dx, dy);
        if (std::fabs(r - 0.4 * side) > 0.1 * 0.4 * side) ++outside;
        sectors[sectorOf(points.x[i], points.y[i])] = true;
    }
    EXPECT_LE(outside, static_cast<int>(points.x.size() / 50)) << "points off the circle";
    for (int s = 0; s < 12; ++s) EXPECT_TRUE(sectors[s]) << "sector " << s * 30 << " degrees";
    // The page made the chart kind XY in the setup the instrument serves.
    const std::string setup = FileConfig();
    ASSERT_EQ(setup.size(), kSetupSize);
    EXPECT_EQ(setup[kChartKind], 1);
    EXPECT_EQ(setup[kXyChartFlag], 1);
}

TEST_F(XyPageSystem, ClearLeavesNoPointAndTracingOffAddsNone) {
    const Rect square = RectOf(Tree(), "grdVoieXY");
    ASSERT_TRUE(instrument_.WaitUntil([&] { return PointsOf(Screen("before.png"), square, Pixel(kA3Colour)).x.size() > 50u; }));
    // "Tracé oui" turns tracing off, then "Effacer" clears the square.
    ASSERT_TRUE(instrument_.TouchElement("btngrdBoutonsXY_1"));
    EXPECT_TRUE(instrument_.WaitUntil([&] { return TreeHasText(Tree(), "Tracé non "); }))
        << "the button reads off, with its blank";
    ASSERT_TRUE(instrument_.TouchElement("btngrdBoutonsXY_2"));
    EXPECT_TRUE(instrument_.WaitUntil([&] { return PointsOf(Screen("cleared.png"), square, Pixel(kA3Colour)).x.size() == 0u; }))
        << "cleared";
    // A second and a half in which a tracing plot would have drawn points.
    Wait(1500);
    EXPECT_EQ(PointsOf(Screen("off.png"), square, Pixel(kA3Colour)).x.size(), 0u) << "tracing off adds none";
}

// Where the labels put a value: between the two labels around it.
double LabelledAt(const std::vector<std::pair<double, double>>& labels, double value) {
    for (size_t i = 0; i + 1 < labels.size(); ++i) {
        const auto [v0, p0] = labels[i];
        const auto [v1, p1] = labels[i + 1];
        if ((value - v0) * (value - v1) > 0 || v0 == v1) continue;
        return p0 + (value - v0) / (v1 - v0) * (p1 - p0);
    }
    return -1000;
}

TEST_F(XyPageSystem, TheScaleLabelsStandWhereThePlotDrawsTheirValues) {
    // The Y scale is A1's, on -5..5 V; A2 on -1..1 V draws X.
    Signal("A2 dc 0.3");
    Signal("A1 dc 2.5");
    // The plot takes its points on the pass that converts the values: the
    // square is cleared once that pass holds both levels, and then holds
    // only their point.
    const auto near = [&](const char* channel, double level) {
        const std::string answer = instrument_.Command(std::string("value ") + channel);
        const size_t equals = answer.find('=');
        return equals != std::string::npos && std::fabs(std::atof(answer.c_str() + equals + 1) - level) < 0.01;
    };
    ASSERT_TRUE(instrument_.WaitUntil([&] { return near("A1", 2.5) && near("A2", 0.3); }));
    ASSERT_TRUE(instrument_.WaitLoopPasses());
    ASSERT_TRUE(instrument_.TouchElement("btngrdBoutonsXY_2"));
    const Rect square = RectOf(Tree(), "grdVoieXY");
    double x = -1, y = -1;
    ASSERT_TRUE(instrument_.WaitUntil([&] {
        const Points points = PointsOf(Screen("point.png"), square, Pixel(kA1Colour));
        if (points.x.empty()) return false;
        const auto [xLow, xHigh] = std::minmax_element(points.x.begin(), points.x.end());
        const auto [yLow, yHigh] = std::minmax_element(points.y.begin(), points.y.end());
        if (*xHigh - *xLow > 6 || *yHigh - *yLow > 6) return false;
        x = square.x + (*xLow + *xHigh) / 2;
        y = square.y + (*yLow + *yHigh) / 2;
        return true;
    })) << "one point drawn";
    const std::vector<std::string> tree = Tree();
    const auto vertical = ScaleLabels(tree, "grdEchelleY", true);
    const auto across = ScaleLabels(tree, "grdEchelleX", false);
    ASSERT_GE(vertical.size(), 11u);
    ASSERT_GE(across.size(), 11u);
    EXPECT_NEAR(LabelledAt(vertical, 2.5), y, 2.5) << "the Y scale puts 2.5 V where the point is";
    EXPECT_NEAR(LabelledAt(across, 0.3), x, 2.5) << "the X scale puts 0.3 V where the point is";
}

}  // namespace
