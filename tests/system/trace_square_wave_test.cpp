// A square wave on the live trace as a lab sees it: the board's `trace`
// writes the chart page's bitmap as a PNG, read back here.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/system/file_bytes.h"
#include "tests/system/instrument_harness.h"
#include "tests/system/setup_offsets.h"
#include "tests/system/trace_png.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1024;
constexpr int kHeight = 600;
// A2 carries the wave. A1 is recorded beside it because a module's first
// recorded input leaves the scan while the module's temperature is
// measured; it stays on a flat level. A3 carries a slow sine between the
// wave's levels (drawn last, it would hide them) that tells by how much
// the screen scrolled, which the wave's edges, a period apart, cannot.
constexpr int kChannel = 1;
constexpr int kMarker = 2;

constexpr uint32_t kTraceColour = 0x20C0F0;
constexpr uint32_t kA1Colour = 0x40FF40;
constexpr uint32_t kMarkerColour = 0xFF40FF;
constexpr uint32_t kBackgroundColour = 0x101010;
constexpr uint32_t kGridColour = 0x606060;

template <typename T>
void Put(std::string* image, size_t offset, T value) {
    memcpy(&(*image)[offset], &value, sizeof value);
}

bool IsTrace(const Image& image, int x, int y) { return image.pixels[y * image.width + x] == Pixel(kTraceColour); }

// The marker's row in each column (the middle of its colour), -1 where it
// is hidden (under an edge of the wave).
std::vector<double> MarkerRows(const Image& image) {
    std::vector<double> rows(image.width, -1.0);
    for (int x = 0; x < image.width; ++x) {
        int sum = 0;
        int count = 0;
        for (int y = 0; y < image.height; ++y) {
            if (image.pixels[y * image.width + x] != Pixel(kMarkerColour)) continue;
            sum += y;
            ++count;
        }
        if (count > 0) rows[x] = static_cast<double>(sum) / count;
    }
    return rows;
}

// How many columns left the later picture lies of the earlier: the shift
// at which the later marker best matches the earlier one, over at least a
// fifth of the plot; -1 if none.
int ScrolledColumns(const Image& earlier, const Image& later) {
    const std::vector<double> a = MarkerRows(earlier);
    const std::vector<double> b = MarkerRows(later);
    int best = -1;
    double bestError = 0.0;
    for (int shift = 0; shift < earlier.width - earlier.width / 5; ++shift) {
        double error = 0.0;
        int count = 0;
        for (int x = 0; x + shift < earlier.width; ++x) {
            if (a[x + shift] < 0 || b[x] < 0) continue;
            error += std::fabs(a[x + shift] - b[x]);
            ++count;
        }
        if (count < earlier.width / 5) continue;
        error /= count;
        if (best < 0 || error < bestError) {
            best = shift;
            bestError = error;
        }
    }
    return best;
}

// A column is drawn when it holds one of the three channels' colours: A1's
// flat level is drawn across the plot, where the wave's edges or the marker
// do not cover it. A renderer short of time on a busy machine passes over
// rows and leaves their columns blank: an edge there is not seen.
bool Drawn(const Image& image, int x) {
    return ColumnHoldsAny(image, x, 0, image.height, {Pixel(kA1Colour), Pixel(kTraceColour), Pixel(kMarkerColour)});
}

// Every column from `from` to `to` (clipped to the plot) is drawn; the
// newest column may still be blank.
bool DrawnBetween(const Image& image, double from, double to) {
    const int first = std::max(0, static_cast<int>(std::floor(from)));
    const int last = std::min(image.width - 2, static_cast<int>(std::ceil(to)));
    for (int x = first; x <= last; ++x) {
        if (!Drawn(image, x)) return false;
    }
    return true;
}

// The rows the trace's colour covers in column x: first and last, -1 if none.
std::pair<int, int> ColourSpan(const Image& image, int x) {
    int first = -1;
    int last = -1;
    for (int y = 0; y < image.height; ++y) {
        if (!IsTrace(image, x, y)) continue;
        if (first < 0) first = y;
        last = y;
    }
    return {first, last};
}

struct Edge {
    double x;
    bool rising;
};

constexpr int kEdgeJoin = 8;

// An edge is a run of columns whose colour spans at least half the way
// between the two levels, placed at the run's middle; it rises when the
// level left of it is drawn lower (larger y) than the one right of it.
std::vector<Edge> SquareEdges(const Image& image, int levelGap) {
    std::vector<Edge> edges;
    auto spans = [&](int x) {
        const auto [first, last] = ColourSpan(image, x);
        return first >= 0 && last - first >= levelGap / 2;
    };
    int x = 0;
    while (x < image.width) {
        if (!spans(x)) {
            ++x;
            continue;
        }
        // A sample taken across the edge puts a step midway: the two halves
        // and the few columns between them are one edge.
        const int start = x;
        int end = x;
        while (x < image.width && x - end <= kEdgeJoin) {
            if (spans(x)) end = x;
            ++x;
        }
        x = end + 1;
        const int left = start - 3;
        const int right = x + 2;
        if (left < 0 || right >= image.width) continue;
        const auto [lf, ll] = ColourSpan(image, left);
        const auto [rf, rl] = ColourSpan(image, right);
        if (lf < 0 || rf < 0) continue;
        edges.push_back({(start + x - 1) / 2.0, lf + ll > rf + rl});
    }
    return edges;
}

// A1, A2 and A3 recorded on -5..5 V, each in its own colour on a dark
// background, scanned every millisecond, the screen at 100 ms a division.
class TraceSquareWave : public ::testing::Test {
protected:
    void SetUp() override {
        std::string setup;
        ASSERT_TRUE(instrument_.FreshSetupWithoutChannels(&setup));
        setup[kRecordedChannels] = 1 | 1 << kChannel | 1 << kMarker;
        for (int channel : {0, kChannel, kMarker}) {
            Put(&setup, kRange + 4 * channel, 10.0f);
            Put(&setup, kZeroPosition + 4 * channel, 0.0f);
            setup[kAveraging + channel] = 0;
        }
        Put(&setup, kColours, kA1Colour);
        Put(&setup, kColours + 4 * kChannel, kTraceColour);
        Put(&setup, kColours + 4 * kMarker, kMarkerColour);
        setup[kSamplingSpeedIndex] = 19;
        Put<uint32_t>(&setup, kTimeBase, 25);
        Put(&setup, kBackground, kBackgroundColour);
        Put(&setup, kGrid, kGridColour);
        instrument_.PlaceFile("FlashDisk/qes580.cnf", setup);
        instrument_.PlaceFile("board.json", R"({ "signals": { "A1": "dc 0", "A2": "dc 0", "A3": "dc 0" } })");
        ASSERT_TRUE(instrument_.StartAndWaitReady());
        const std::string page = instrument_.Command("page 10");
        ASSERT_EQ(page.rfind("ok page 10", 0), 0u) << page;
        // The plot is the page's trace area, at the bitmap's top left, read
        // once laid out (the page may be shown before).
        instrument_.WaitUntil([&] {
            for (const std::string& line : instrument_.ListCommand("tree")) {
                if (line.find(" grdVoieFt ") == std::string::npos) continue;
                int x = 0, y = 0;
                sscanf(line.c_str() + line.rfind('@'), "@%d,%d,%d,%d", &x, &y, &plotWidth_, &plotHeight_);
            }
            return plotWidth_ > 100 && plotHeight_ > 100;
        });
        ASSERT_GT(plotWidth_, 100);
        ASSERT_GT(plotHeight_, 100);
    }
    void TearDown() override { EXPECT_EQ(instrument_.Stop(), 0) << instrument_.Log(); }

    // The picture is the last update's, taken between the request and its
    // answer: *sent and *answered bound when it was drawn. It is read apart
    // (Plot), so that reading one picture does not delay the next request.
    std::string Request(const std::string& name, Clock::time_point* sent = nullptr,
                        Clock::time_point* answered = nullptr) {
        const std::string path = (instrument_.root() / name).string();
        const Clock::time_point before = Clock::now();
        EXPECT_EQ(instrument_.Command("trace " + path), "ok " + path);
        if (sent != nullptr) *sent = before;
        if (answered != nullptr) *answered = Clock::now();
        return path;
    }
    Image Plot(const std::string& path) {
        const Image whole = ReadPng(path);
        EXPECT_EQ(whole.width, kWidth);
        EXPECT_EQ(whole.height, kHeight);
        Image plot;
        if (whole.width < plotWidth_ || whole.height < plotHeight_) return plot;
        plot.width = plotWidth_;
        plot.height = plotHeight_;
        for (int y = 0; y < plotHeight_; ++y)
            for (int x = 0; x < plotWidth_; ++x) plot.pixels.push_back(whole.pixels[y * whole.width + x]);
        return plot;
    }
    Image Trace(const std::string& name) { return Plot(Request(name)); }
    InstrumentProcess instrument_;
    int plotWidth_ = 0;
    int plotHeight_ = 0;
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The edges with a quarter division drawn either side: where drawing
// resumes after a blank stretch, the join of two levels is no edge.
std::vector<Edge> EdgesOnDrawnStretches(const Image& image, int levelGap, double division) {
    std::vector<Edge> edges;
    for (const Edge& e : SquareEdges(image, levelGap)) {
        if (DrawnBetween(image, e.x - division / 4, e.x + division / 4)) edges.push_back(e);
    }
    return edges;
}

struct Pair {
    Edge then;
    Edge now;
};

// The edges of the later picture whose place in the earlier one, `marked`
// columns to the right, lies on a drawn stretch there: each with the
// earlier edge nearest that place.
std::vector<Pair> MovedEdges(const Image& first, const std::vector<Edge>& before, const std::vector<Edge>& after,
                             int marked, double division) {
    std::vector<Pair> pairs;
    for (const Edge& now : after) {
        const double then = now.x + marked;
        if (then > first.width - division / 2) continue;
        if (!DrawnBetween(first, then - 0.6 * division, then + 0.6 * division)) continue;
        const Edge* nearest = nullptr;
        for (const Edge& e : before) {
            if (nearest == nullptr || std::fabs(e.x - then) < std::fabs(nearest->x - then)) nearest = &e;
        }
        if (nearest != nullptr) pairs.push_back({*nearest, now});
    }
    return pairs;
}

// Neighbouring edges with every column between them drawn: no edge can
// hide between them.
std::vector<std::pair<Edge, Edge>> NeighbourEdges(const Image& image, const std::vector<Edge>& edges) {
    std::vector<std::pair<Edge, Edge>> neighbours;
    for (size_t i = 1; i < edges.size(); ++i) {
        if (DrawnBetween(image, edges[i - 1].x, edges[i].x)) neighbours.push_back({edges[i - 1], edges[i]});
    }
    return neighbours;
}

// 5 Hz: a 200 ms period, so at 100 ms a division an edge every division,
// rising and falling by turns. The screen (a second wide) scrolls left a
// plot's width a second, every edge with it, its direction kept.
TEST_F(TraceSquareWave, EdgesLieADivisionApartAndScrollAScreenASecond) {
    ASSERT_EQ(instrument_.Command("signal A2 square 4 5 0").rfind("ok", 0), 0u);
    ASSERT_EQ(instrument_.Command("signal A3 sine 2 0.5 0").rfind("ok", 0), 0u);
    Trace("start.png");
    const int width = plotWidth_;
    const double division = width / 10.0;
    // +4 V and -4 V of -5..5 V: 80 % of the plot's height apart.
    const int levelGap = static_cast<int>(0.8 * plotHeight_ * 0.9);
    // The square scrolls in: its edges cross the plot.
    EXPECT_TRUE(instrument_.WaitUntil([&] { return SquareEdges(Trace("filling.png"), levelGap).size() >= 5; }))
        << "the square's edges scroll in";
    // Two pictures are compared once the second came while the two still
    // share more than two divisions (a busy machine may answer late) and
    // enough of both is drawn to hold three edges seen in each and three
    // pairs of neighbouring edges in each.
    Clock::time_point sent[2];
    Clock::time_point answered[2];
    Image first;
    Image second;
    std::vector<Edge> before;
    std::vector<Edge> after;
    int marked = -1;
    std::vector<Pair> pairs;
    const bool paired = instrument_.WaitUntil([&] {
        const std::string earlier = Request("square1.png", &sent[0], &answered[0]);
        // The chart's own speed is what is measured: at least 0.3 s of it,
        // a scroll of three divisions.
        std::this_thread::sleep_until(sent[0] + std::chrono::milliseconds(300));
        const std::string later = Request("square2.png", &sent[1], &answered[1]);
        if (Ms(answered[1] - sent[0]) >= 700.0) return false;
        first = Plot(earlier);
        second = Plot(later);
        if (first.width != width || second.width != width) return false;
        before = EdgesOnDrawnStretches(first, levelGap, division);
        after = EdgesOnDrawnStretches(second, levelGap, division);
        // The slow marker tells which edge of the earlier picture a later
        // one is (the edges, a period apart, cannot).
        marked = ScrolledColumns(first, second);
        if (marked < 0 || marked >= width - 2 * division) return false;
        pairs = MovedEdges(first, before, after, marked, division);
        return pairs.size() >= 3 && NeighbourEdges(first, before).size() >= 3 &&
               NeighbourEdges(second, after).size() >= 3;
    });
    ASSERT_TRUE(paired) << "two pictures less than 0.7 s apart, each drawn enough to compare three edges";
    for (const auto* picture : {&first, &second}) {
        const std::vector<Edge>& edges = picture == &first ? before : after;
        for (const auto& [left, right] : NeighbourEdges(*picture, edges)) {
            EXPECT_NEAR(right.x - left.x, division, 6.0) << "edges at " << left.x << " and " << right.x;
            EXPECT_NE(right.rising, left.rising) << "edges rise and fall by turns";
        }
    }
    // The edges, sharp where the marker is nearly flat at its peaks, tell
    // by how much to the column. Every edge must have moved by the same
    // amount, its direction kept: the chart scrolled as a whole.
    std::vector<double> moves;
    for (const Pair& p : pairs) moves.push_back(p.then.x - p.now.x);
    std::nth_element(moves.begin(), moves.begin() + moves.size() / 2, moves.end());
    const double scrolled = moves[moves.size() / 2];
    EXPECT_NEAR(scrolled, marked, division / 4) << "the marker and the edges moved alike";
    for (const Pair& p : pairs) {
        EXPECT_NEAR(p.then.x - p.now.x, scrolled, 6.0) << "the edge at " << p.now.x << " moved with the others";
        EXPECT_EQ(p.then.rising, p.now.rising) << "the same edge, moved";
    }
    // The screen scrolls a plot's width a second. Each picture is the
    // last update of the 30 ms page step before its request's answer, so
    // the time between them is known to the step and the round trips.
    const double elapsedMs = Ms(answered[1] - sent[0] + (sent[1] - answered[0])) / 2.0;
    const double uncertainMs = 35.0 + Ms(answered[0] - sent[0] + (answered[1] - sent[1])) / 2.0;
    EXPECT_NEAR(scrolled, elapsedMs * width / 1000.0, uncertainMs * width / 1000.0 + 4.0)
        << "scrolled left a second a screen, " << elapsedMs << " ms apart";
}

}  // namespace
