// The live trace as a lab sees it: the board's `trace` writes the chart
// page's bitmap as a PNG, read back here with cairo.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/rfb_test_client.h"
#include "tests/system/file_bytes.h"
#include "tests/system/instrument_harness.h"
#include "tests/system/setup_offsets.h"
#include "tests/system/trace_png.h"
#include "tests/system/tree_labels.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 600;

constexpr uint32_t kA1Colour = 0x20C0F0;
constexpr uint32_t kBackgroundColour = 0x101010;
constexpr uint32_t kGridColour = 0x606060;

void PutWord(std::string* image, size_t offset, uint32_t word) { memcpy(&(*image)[offset], &word, 4); }
void PutFloat(std::string* image, size_t offset, float value) { memcpy(&(*image)[offset], &value, 4); }

// The trace area of the page: the bitmap's top-left plotWidth x plotHeight.
struct Plot {
    int width = 0;
    int height = 0;
};

// Only A1 recorded, on -5..5 V, in its own colour on a dark background.
class TraceSystem : public ::testing::Test {
protected:
    void SetUp() override {
        std::string setup;
        ASSERT_TRUE(instrument_.FreshSetupWithoutChannels(&setup));
        setup[kRecordedChannels] = 1;
        PutFloat(&setup, kRange, 10.0f);
        PutFloat(&setup, kZeroPosition, 0.0f);
        PutWord(&setup, kColours, kA1Colour);
        PutWord(&setup, kBackground, kBackgroundColour);
        PutWord(&setup, kGrid, kGridColour);
        instrument_.PlaceFile("FlashDisk/qes580.cnf", setup);
        instrument_.PlaceFile("board.json", R"({ "signals": { "A1": "dc 0" } })");
        ASSERT_TRUE(instrument_.StartAndWaitReady());
        // The F(t) page runs the live trace; its plot is the page's trace
        // area, as wide as `tree` shows it.
        ASSERT_EQ(instrument_.Command("page 10").rfind("ok", 0), 0u);
        // The page may be shown before its trace area is laid out.
        instrument_.WaitUntil([&] {
            for (const std::string& line : instrument_.ListCommand("tree")) {
                if (line.find("grdVoieFt") == std::string::npos) continue;
                int x = 0, y = 0;
                sscanf(line.c_str() + line.rfind('@'), "@%d,%d,%d,%d", &x, &y, &plot_.width, &plot_.height);
            }
            return plot_.width > 0 && plot_.height > 0;
        });
        ASSERT_GT(plot_.width, 0);
        ASSERT_GT(plot_.height, 0);
        // The page clears its bitmap to zeros as it loads, and the scroll
        // brings the background in at the bitmap's right edge, beyond the
        // plot: the plot holds only the background once a whole bitmap's
        // width, not the plot's, has scrolled by since.
        ASSERT_TRUE(ClearScrolledOut()) << "cleared pixels left in the plot";
    }
    void TearDown() override { EXPECT_EQ(instrument_.Stop(), 0) << instrument_.Log(); }

    bool ClearScrolledOut() {
        for (InstrumentProcess::Deadline d; d.Pending(); d.Pause()) {
            const Image image = Trace("cleared.png");
            if (image.width != kWidth) return false;
            bool cleared = false;
            for (int y = 0; y < plot_.height && !cleared; ++y)
                for (int x = 0; x < plot_.width && !cleared; ++x) cleared = image.At(x, y) == 0;
            if (!cleared) return true;
        }
        return false;
    }
    Image Trace(const std::string& name) {
        const std::string path = (instrument_.root() / name).string();
        EXPECT_EQ(instrument_.Command("trace " + path), "ok " + path);
        return ReadPng(path);
    }
    // After a new level, a whole screen (a second at 100 ms a division) and
    // a little more scrolls past before the picture is taken; a loaded
    // machine may draw the scroll later, so the picture is the first one in
    // which A1 lies in one band of rows alone.
    Image TraceAtLevel(const std::string& volts, const std::string& name) {
        EXPECT_EQ(instrument_.Command("signal A1 dc " + volts).rfind("ok", 0), 0u);
        // The chart's own time: a second of scrolling at 100 ms a division.
        std::this_thread::sleep_for(std::chrono::milliseconds(1800));
        Image image;
        instrument_.WaitUntil([&] { return OneBand(image = Trace(name)); });
        return image;
    }
    // Every pixel of A1's colour in the plot lies in rows that each hold it
    // across most of the plot: the old level has scrolled out.
    bool OneBand(const Image& image) const {
        bool any = false;
        for (int y = 0; y < std::min(image.height, plot_.height); ++y) {
            int count = 0;
            for (int x = 0; x < std::min(image.width, plot_.width); ++x)
                count += image.pixels[y * image.width + x] == Pixel(kA1Colour) ? 1 : 0;
            if (count > 0 && count < plot_.width / 2) return false;
            any = any || count > 0;
        }
        return any;
    }
    InstrumentProcess instrument_;
    Plot plot_;
};

// The rows where A1's colour runs across most of the plot; -1 when there
// are none or they do not form one band. Every other pixel is background
// or grid inside the plot.
double LineRow(const Image& image, const Plot& plot, int* otherPixels) {
    int first = -1;
    int last = -1;
    int gaps = 0;
    *otherPixels = 0;
    for (int y = 0; y < std::min(image.height, plot.height); ++y) {
        int count = 0;
        for (int x = 0; x < std::min(image.width, plot.width); ++x) {
            const uint32_t p = image.pixels[y * image.width + x];
            if (p == Pixel(kA1Colour)) {
                ++count;
            } else if (p != Pixel(kBackgroundColour) && p != Pixel(kGridColour)) {
                ++*otherPixels;
            }
        }
        if (count < plot.width / 2) continue;
        if (last >= 0 && y != last + 1) ++gaps;
        if (first < 0) first = y;
        last = y;
    }
    if (first < 0 || gaps != 0) return -1.0;
    return (first + last) / 2.0;
}

TEST_F(TraceSystem, ADcLevelIsOneHorizontalLineThatRisesWithTheLevel) {
    const Image bottom = TraceAtLevel("-5", "trace0.png");
    ASSERT_EQ(bottom.width, kWidth);
    ASSERT_EQ(bottom.height, kHeight);
    const Image quarter = TraceAtLevel("-2.5", "trace25.png");
    const Image half = TraceAtLevel("0", "trace50.png");
    int other = 0;
    const double y0 = LineRow(bottom, plot_, &other);
    EXPECT_EQ(other, 0) << "only the line, the grid and the background";
    const double y25 = LineRow(quarter, plot_, &other);
    EXPECT_EQ(other, 0);
    const double y50 = LineRow(half, plot_, &other);
    EXPECT_EQ(other, 0);
    ASSERT_GE(y0, 0.0);
    ASSERT_GE(y25, 0.0);
    ASSERT_GE(y50, 0.0);
    EXPECT_LT(y25, y0) << "a higher level is drawn higher";
    EXPECT_LT(y50, y25);
    EXPECT_NEAR(y0 - y25, y25 - y50, 2.0) << y0 << " " << y25 << " " << y50;
    EXPECT_GT(y0 - y25, 20.0);
}

double LabelRow(const std::vector<std::pair<double, double>>& labels, double value) {
    for (const auto& [v, row] : labels)
        if (std::abs(v - value) < 1e-6) return row;
    return -1000;
}

TEST_F(TraceSystem, TheScaleLabelsStandWhereTheTraceDrawsTheirValues) {
    int plotTop = -1;
    for (const std::string& line : instrument_.ListCommand("tree"))
        if (line.find(" grdVoieFt ") != std::string::npos) sscanf(line.c_str() + line.rfind('@'), "@%*d,%d", &plotTop);
    ASSERT_GE(plotTop, 0);
    // The line of 2.5 V: once the chart shows it above the middle, it is
    // drawn across the whole plot.
    ASSERT_EQ(instrument_.Command("signal A1 dc 2.5").rfind("ok", 0), 0u);
    double line = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        int other = 0;
        line = LineRow(Trace("scale.png"), plot_, &other);
        if (line >= 0 && line < plot_.height / 2.0 - 20 && other == 0) break;
        line = -1;
    }
    ASSERT_GE(line, 0) << "no line at 2.5 V";
    const auto labels = ScaleLabels(instrument_.ListCommand("tree"), "grdFt1_1", true);
    const double three = LabelRow(labels, 3), two = LabelRow(labels, 2), minus = LabelRow(labels, -2);
    // 2.5 V lies midway between the labels 3 and 2; one volt is a tenth of
    // the plot, as the trace draws it.
    EXPECT_NEAR((three + two) / 2, plotTop + line, 2.0) << three << " " << two << " line " << plotTop + line;
    EXPECT_NEAR(two - three, plot_.height / 10.0, 1.5);
    EXPECT_NEAR(minus - two, 4 * plot_.height / 10.0, 2.0);
}

// While no viewer watches, the chart scrolls on without being painted; a
// viewer that then comes gets the chart as it is at that time, not as it
// was when its picture was last read off the page.
TEST_F(TraceSystem, AViewerComingAfterAnUnwatchedStretchSeesTheChartAsItIsThen) {
    int plotLeft = -1, plotTop = -1;
    for (const std::string& line : instrument_.ListCommand("tree"))
        if (line.find(" grdVoieFt ") != std::string::npos)
            sscanf(line.c_str() + line.rfind('@'), "@%d,%d", &plotLeft, &plotTop);
    ASSERT_GE(plotTop, 0);
    // The picture last read off the page: the line of 2.5 V, above the middle.
    ASSERT_EQ(instrument_.Command("signal A1 dc 2.5").rfind("ok", 0), 0u);
    bool above = false;
    for (InstrumentProcess::Deadline d; d.Pending() && !above; d.Pause()) {
        int other = 0;
        const double row = LineRow(Trace("before.png"), plot_, &other);
        above = row >= 0 && row < plot_.height / 2.0 - 20 && other == 0;
    }
    ASSERT_TRUE(above) << "no line at 2.5 V";
    // The status bar's watchdog starts the server; nobody connects yet.
    ASSERT_TRUE(instrument_.WaitUntil([&] { return instrument_.Status()["vnc"] == "loopback"; }));
    // At -2.5 V for three seconds of the instrument's time: three screens
    // scroll by at 100 ms a division.
    ASSERT_EQ(instrument_.Command("signal A1 dc -2.5").rfind("ok", 0), 0u);
    const long from = std::atol(instrument_.Status()["uptime_ms"].c_str());
    ASSERT_TRUE(instrument_.WaitUntil([&] { return std::atol(instrument_.Status()["uptime_ms"].c_str()) >= from + 3000; }));

    RfbTestClient viewer;
    ASSERT_TRUE(viewer.Connect("127.0.0.1", instrument_.Port(5900))) << viewer.error;
    ASSERT_TRUE(viewer.Handshake("")) << viewer.error;
    ASSERT_TRUE(viewer.RequestUpdate(false)) << viewer.error;
    // The first picture with the chart in it: what was served before the
    // viewer came is black, the chart's background is not.
    Image seen;
    for (InstrumentProcess::Deadline d; d.Pending() && seen.width == 0; d.Pause()) {
        ASSERT_TRUE(viewer.ReadUpdate()) << viewer.error;
        Image plot;
        plot.width = plot_.width;
        plot.height = plot_.height;
        bool painted = false;
        for (int y = 0; y < plot_.height; ++y) {
            for (int x = 0; x < plot_.width; ++x) {
                plot.pixels.push_back(viewer.Pixel(plotLeft + x, plotTop + y));
                painted = painted || plot.pixels.back() != 0;
            }
        }
        if (painted) seen = plot;
        ASSERT_TRUE(viewer.RequestUpdate(true)) << viewer.error;
    }
    int other = 0;
    const double row = LineRow(seen, plot_, &other);
    EXPECT_GT(row, plot_.height / 2.0 + 20) << "the line of -2.5 V, below the middle";
}

TEST_F(TraceSystem, TheCommandNeedsAFileAndReportsOneItCannotWrite) {
    EXPECT_EQ(instrument_.Command("trace").rfind("error", 0), 0u);
    const std::string missing = (instrument_.root() / "no such folder" / "t.png").string();
    EXPECT_EQ(instrument_.Command("trace " + missing).rfind("error", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
