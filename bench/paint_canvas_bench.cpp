// Cost of painting one full screen: the 1024 x 600 surface with about 300
// elements of the kinds a page holds (rounded tiles, short texts, lines).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/xaml/paint_canvas.h"
#include "platform/xaml/paint_image.h"
#include "platform/xaml/paint_text.h"

namespace {

struct Tile {
    XRRect box;
    uint32_t fill;
};

struct Label {
    std::u16string text;
    XRRect box;
    FontSpec font;
};

struct Rule {
    XRPoint from, to;
    float thickness;
};

// A page like the channel overview: a grid of tiles, each with a label,
// and the rules between them. Fixed, so that every run paints the same.
struct Page {
    std::vector<Tile> tiles;
    std::vector<Label> labels;
    std::vector<Rule> rules;

    Page() {
        for (int i = 0; i < 100; ++i) {
            const float x = 8 + (i % 10) * 101.0f, y = 8 + (i / 10) * 58.0f;
            tiles.push_back({{x, y, 95, 52}, 0xFF2E4A62u + static_cast<uint32_t>(i % 7) * 0x000A0A00u});
            char text[32];
            std::snprintf(text, sizeof text, i % 2 ? "%c%d %7.3f mV" : "Ch %c%02d Temp", 'A' + i / 10, i % 20 + 1,
                          i * 1.25);
            labels.push_back({std::u16string(text, text + std::char_traits<char>::length(text)),
                              {x + 4, y + 16, 87, 20},
                              {i % 3 ? "Tahoma" : "Segoe UI Semibold", 12.0f + (i % 3) * 2, 400}});
            rules.push_back({{x, y + 54}, {x + 95, y + 54}, i % 4 ? 1.0f : 2.0f});
        }
    }
};

void PaintPage(PaintCanvas& canvas, const Page& page) {
    canvas.Clear(0xFF101820u);
    const PaintBrush edge = PaintBrush::SolidColour(0xFFA0B4C8u);
    const PaintBrush ink = PaintBrush::SolidColour(0xFFFFFFFFu);
    for (const Tile& t : page.tiles) {
        canvas.FillRect(t.box, PaintBrush::SolidColour(t.fill), 6, 6);
        canvas.StrokeRect(t.box, edge, 1, 6, 6);
    }
    for (const Label& l : page.labels) DrawText(canvas, l.text, l.font, l.box, XRTextAlignment_Center, ink);
    for (const Rule& r : page.rules) canvas.StrokeLine(r.from, r.to, edge, r.thickness);
    canvas.Flush();
}

void BM_PaintFullScreen(benchmark::State& state) {
    const Page page;
    PaintCanvas canvas(1024, 600);
    for (auto _ : state) PaintPage(canvas, page);
    state.counters["elements"] = static_cast<double>(page.tiles.size() + page.labels.size() + page.rules.size());
}
BENCHMARK(BM_PaintFullScreen)->Unit(benchmark::kMillisecond);

// The chart's bitmap copied onto the screen, as on every chart frame.
void BM_ChartBitmap(benchmark::State& state) {
    std::vector<uint32_t> pixels(1024 * 600, 0xFF204060u);
    PaintCanvas canvas(1024, 600);
    for (auto _ : state) {
        DrawPixels(canvas, pixels.data(), 1024, 600, 1024 * 4, {0, 0, 1024, 600});
        canvas.Flush();
    }
}
BENCHMARK(BM_ChartBitmap)->Unit(benchmark::kMillisecond);

}  // namespace
