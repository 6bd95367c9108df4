// The instrument's screen as a lab reaches it through the board: the
// painted surface, the live element tree, and touches on the panel.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/system/instrument_harness.h"

namespace {

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
};

// The tree line of the element named `name`, or "".
std::string LineOf(const std::vector<std::string>& tree, const std::string& name) {
    for (const std::string& line : tree)
        if (line.find(" " + name + " ") != std::string::npos) return line;
    return "";
}

bool BoxOf(const std::string& line, Box* box) { return ::BoxOf(line, &box->x, &box->y, &box->width, &box->height); }

// The distinct colours of a PNG inside box (the whole picture when empty),
// after checking that it is a 1024 x 600 PNG.
std::set<uint32_t> Colours(const std::string& path, Box box = {}) {
    std::set<uint32_t> colours;
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << path;
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        ADD_FAILURE() << path << ": " << cairo_status_to_string(cairo_surface_status(image));
        cairo_surface_destroy(image);
        return colours;
    }
    EXPECT_EQ(cairo_image_surface_get_width(image), 1024);
    EXPECT_EQ(cairo_image_surface_get_height(image), 600);
    if (box.width == 0) box = {0, 0, cairo_image_surface_get_width(image), cairo_image_surface_get_height(image)};
    const unsigned char* data = cairo_image_surface_get_data(image);
    int stride = cairo_image_surface_get_stride(image);
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x)
            colours.insert(*reinterpret_cast<const uint32_t*>(data + y * stride + x * 4));
    cairo_surface_destroy(image);
    return colours;
}

TEST(Screen, TheCoverPageIsPaintedListedAndItsStartPageAnswersATouch) {
    InstrumentProcess instrument("screen");
    ASSERT_TRUE(instrument.StartAndWaitReady({"--screen", "none"}));

    const std::string before = (instrument.root() / "before.png").string();
    ASSERT_EQ(instrument.Command("screen " + before), "ok " + before);
    EXPECT_GT(Colours(before).size(), 2u) << "more than one flat colour";

    std::vector<std::string> tree = instrument.ListCommand("tree");
    ASSERT_FALSE(tree.empty());
    EXPECT_EQ(tree.front().rfind("0 Page_Garde ", 0), 0u) << tree.front();
    std::string grid = LineOf(tree, "grdPgGarde");
    EXPECT_NE(grid.find(" visible @0,0,1024,600"), std::string::npos) << grid;

    // Five seconds on, the start page with its status bar; the bar's menu
    // key leads to the home page.
    std::string menu;
    for (InstrumentProcess::Deadline until; until.Pending() && menu.empty();) {
        usleep(100000);
        const std::string line = LineOf(instrument.ListCommand("tree"), "btngrdStatus_38");
        if (line.find(" visible ") != std::string::npos) menu = line;
    }
    Box box;
    ASSERT_TRUE(BoxOf(menu, &box)) << menu;
    ASSERT_GE(box.width, 44);
    ASSERT_GE(box.height, 44);
    const std::string centre = std::to_string(box.x + box.width / 2) + " " + std::to_string(box.y + box.height / 2);
    EXPECT_TRUE(instrument.TapAt(centre));
    // The menu key shows the home page on its own pass.
    EXPECT_TRUE(instrument.WaitPage(2));
    EXPECT_TRUE(instrument.WaitUntil([&] { return !LineOf(instrument.ListCommand("tree"), "grdPgHome").empty(); }))
        << "the home page";

    const std::string after = (instrument.root() / "after.png").string();
    ASSERT_EQ(instrument.Command("screen " + after), "ok " + after);
    EXPECT_NE(Colours(before), Colours(after)) << "the home page shows on the screen";
    EXPECT_EQ(instrument.Stop(), 0) << instrument.Log();
}

// Nobody watching (no window, no viewer), the chart still scrolls on: each
// capture paints the screen as a shown one would be, the chart's picture
// as last drawn included, not the one of the page's first paint.
TEST(Screen, CapturesFollowTheScrollingChartWhileNobodyWatches) {
    InstrumentProcess instrument("screen-chart");
    ASSERT_TRUE(instrument.StartAndWaitReady({"--screen", "none"}));
    ASSERT_TRUE(instrument.WaitPage(10));
    ASSERT_TRUE(instrument.WaitTreeHas(" ImageVoies "));
    Box chart;
    ASSERT_TRUE(BoxOf(LineOf(instrument.ListCommand("tree"), "ImageVoies"), &chart));
    ASSERT_GT(chart.width, 0);
    const auto pixelsOfChart = [&](const std::string& name) {
        const std::string path = (instrument.root() / name).string();
        std::vector<uint32_t> pixels;
        if (instrument.Command("screen " + path) != "ok " + path) return pixels;
        cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
        if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
            const unsigned char* data = cairo_image_surface_get_data(image);
            const int stride = cairo_image_surface_get_stride(image);
            // The bitmap reaches past the screen's edges: what shows of it.
            const int right = std::min(chart.x + chart.width, cairo_image_surface_get_width(image));
            const int bottom = std::min(chart.y + chart.height, cairo_image_surface_get_height(image));
            for (int y = std::max(chart.y, 0); y < bottom; ++y)
                for (int x = std::max(chart.x, 0); x < right; ++x)
                    pixels.push_back(*reinterpret_cast<const uint32_t*>(data + y * stride + x * 4));
        }
        cairo_surface_destroy(image);
        return pixels;
    };
    const std::vector<uint32_t> first = pixelsOfChart("first.png");
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(instrument.WaitUntil([&] {
        const std::vector<uint32_t> now = pixelsOfChart("now.png");
        return !now.empty() && now != first;
    })) << "the chart in the captures never moved";
}

}  // namespace
