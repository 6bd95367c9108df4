/*
 * Paints small scenes on an in-memory canvas and judges the result by its pixels. Simple shapes
 * are checked at single pixels on either side of an edge, where the expected colour can be worked
 * out by hand. The drawing shortcuts, opacity groups bounded to a part of the surface and box
 * fills limited to some rects, are compared pixel by pixel with the same painting done over the
 * whole surface. Two larger scenes are held against stored images with a small tolerance. Save
 * with Restore, and PushOpacity with PopOpacity, have to be paired in nested order, and the return
 * values of the closing calls are checked for that.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/xaml/paint_canvas.h"
#include "platform/xaml/paint_text.h"
#include "platform/xaml/path_geometry.h"
#include "tests/platform/xaml/reference_image.h"

namespace {

// Colours are 0xAARRGGBB: alpha in the top byte, then red, green and blue. The shifts passed to
// Channel follow from that, 16 for red, 8 for green and 0 for blue.
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;

PaintBrush Solid(uint32_t argb) { return PaintBrush::SolidColour(argb); }

// Start and end are fractions of the painted box and not pixels: {0, 0.5} to {1, 0.5} runs from
// the middle of its left side to the middle of its right side.
PaintBrush Gradient(XRPoint start, XRPoint end, uint32_t from, uint32_t to) {
    PaintBrush brush;
    brush.kind = PaintBrush::Linear;
    brush.start = start;
    brush.end = end;
    brush.stops = {{0, from}, {1, to}};
    return brush;
}

int Channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

// A canvas cleared to opaque black, as the screen is before a page paints.
struct BlackCanvas : PaintCanvas {
    BlackCanvas(int w = 60, int h = 40) : PaintCanvas(w, h) { Clear(kBlack); }
};

// The reference images of the primitives: each channel within 8, at most 4
// pixels beyond.
void ExpectMatchesReference(PaintCanvas& canvas, const std::string& name) {
    // The two extra numbers select the overload that takes a path and tolerances, so this is not a
    // recursion.
    ExpectMatchesReference(canvas, std::string(QES_PAINT_REFERENCE_DIR) + "/" + name + ".png", 8, 4);
}

TEST(PaintCanvas, FilledRectCoversExactlyItsPixels) {
    BlackCanvas canvas;
    // Covers columns 10 to 29 and rows 10 to 19; column 30 and row 20 are already outside. The
    // exact colour in the corners also shows that edges on whole pixels are not blended.
    canvas.FillRect({10, 10, 20, 10}, Solid(kRed));
    EXPECT_EQ(canvas.PixelAt(10, 10), kRed);
    EXPECT_EQ(canvas.PixelAt(29, 19), kRed);
    EXPECT_EQ(canvas.PixelAt(20, 15), kRed);
    EXPECT_EQ(canvas.PixelAt(9, 10), kBlack);
    EXPECT_EQ(canvas.PixelAt(30, 10), kBlack);
    EXPECT_EQ(canvas.PixelAt(10, 9), kBlack);
    EXPECT_EQ(canvas.PixelAt(10, 20), kBlack);
}

TEST(PaintCanvas, RectStrokeLiesInsideTheRect) {
    struct Case {
        float thickness;
        int inner;  // first interior column left of the stroke
    };
    // A stroke of 3 covers columns 10, 11 and 12, so 13 is the first one inside. If the stroke
    // were centred on the edge, it would reach from 8.5 to 11.5 and colour column 9 as well.
    for (const Case c : {Case{1, 11}, Case{3, 13}}) {
        BlackCanvas canvas;
        canvas.StrokeRect({10, 10, 30, 20}, Solid(kWhite), c.thickness);
        SCOPED_TRACE(c.thickness);
        for (int x = 10; x < c.inner; ++x) EXPECT_EQ(canvas.PixelAt(x, 20), kWhite) << x;
        EXPECT_EQ(canvas.PixelAt(c.inner, 20), kBlack);
        EXPECT_EQ(canvas.PixelAt(39, 20), kWhite);
        EXPECT_EQ(canvas.PixelAt(20, 10), kWhite);
        EXPECT_EQ(canvas.PixelAt(20, 29), kWhite);
        EXPECT_EQ(canvas.PixelAt(10, 10), kWhite) << "square corner";
        // One pixel beyond each of the four sides, where a stroke centred on the edge would show.
        for (XRPoint outside : {XRPoint{9, 20}, XRPoint{40, 20}, XRPoint{20, 9}, XRPoint{20, 30}})
            EXPECT_EQ(canvas.PixelAt(outside.x, outside.y), kBlack) << outside.x << "," << outside.y;
    }
}

TEST(PaintCanvas, BorderThicknessPerSide) {
    BlackCanvas canvas;
    // The order is left, top, right, bottom. On the rect from (10, 10) to (40, 30) that gives
    // column 10, rows 10 and 11, columns 37 to 39, and rows 26 to 29. The empty last argument
    // means square corners.
    canvas.StrokeBorder({10, 10, 30, 20}, Solid(kWhite), {1, 2, 3, 4}, {});
    // Column 20 from the top, row 20 from the left: border, then background.
    const int topRows[] = {10, 11}, leftColumns[] = {10}, rightColumns[] = {37, 38, 39}, bottomRows[] = {26, 27, 28, 29};
    for (int y : topRows) EXPECT_EQ(canvas.PixelAt(20, y), kWhite) << y;
    for (int y : bottomRows) EXPECT_EQ(canvas.PixelAt(20, y), kWhite) << y;
    for (int x : leftColumns) EXPECT_EQ(canvas.PixelAt(x, 20), kWhite) << x;
    for (int x : rightColumns) EXPECT_EQ(canvas.PixelAt(x, 20), kWhite) << x;
    // The first pixel inside the border on each side, followed by one just outside on the right.
    EXPECT_EQ(canvas.PixelAt(20, 12), kBlack);
    EXPECT_EQ(canvas.PixelAt(20, 25), kBlack);
    EXPECT_EQ(canvas.PixelAt(11, 20), kBlack);
    EXPECT_EQ(canvas.PixelAt(36, 20), kBlack);
    EXPECT_EQ(canvas.PixelAt(40, 20), kBlack);
}

TEST(PaintCanvas, RoundedCornersLeaveTheCornerPixel) {
    BlackCanvas canvas;
    // With a radius of 6 the curve meets the straight edges at 10 + 6 = 16, so those pixels are
    // fully covered while the corner pixel itself lies outside the arc.
    canvas.FillRect({10, 10, 30, 20}, Solid(kWhite), 6, 6);
    EXPECT_EQ(canvas.PixelAt(10, 10), kBlack);
    EXPECT_EQ(canvas.PixelAt(16, 10), kWhite);
    EXPECT_EQ(canvas.PixelAt(10, 16), kWhite);
    // Paints red over the white shape with just the second corner, the top right, rounded. That
    // corner pixel was left black by the first fill, so it would turn red if this radius were
    // ignored.
    canvas.FillBorder({10, 10, 30, 20}, Solid(kRed), {0, 6, 0, 0});
    EXPECT_EQ(canvas.PixelAt(10, 10), kRed) << "square top-left";
    EXPECT_EQ(canvas.PixelAt(39, 10), kBlack) << "round top-right";
}

TEST(PaintCanvas, EllipseFillAndInsetStroke) {
    BlackCanvas canvas;
    // The circle has its centre at (20, 20) and a radius of 10. The middle of pixel (11, 11) is
    // 8.5 away in both directions, about 12 in all, and so outside.
    canvas.FillEllipse({10, 10, 20, 20}, Solid(kWhite));
    EXPECT_EQ(canvas.PixelAt(20, 20), kWhite);
    EXPECT_EQ(canvas.PixelAt(11, 11), kBlack);
    // The ring lies between the radii 8 and 10. At column 20 that is rows 10 and 11, with nothing
    // in row 9.
    canvas.StrokeEllipse({10, 10, 20, 20}, Solid(kRed), 2);
    EXPECT_EQ(canvas.PixelAt(20, 11), kRed) << "top of the ring";
    EXPECT_EQ(canvas.PixelAt(20, 9), kBlack) << "nothing outside the bounds";
    EXPECT_EQ(canvas.PixelAt(20, 20), kWhite);
}

TEST(PaintCanvas, OpacityGroupFadesOverlapsAsAWhole) {
    BlackCanvas canvas;
    canvas.PushOpacity(0.5);
    canvas.FillRect({0, 0, 20, 10}, Solid(kWhite));
    canvas.FillRect({10, 0, 20, 10}, Solid(kWhite));
    EXPECT_TRUE(canvas.PopOpacity());
    // Columns 5 and 25 are covered by one rect each, column 15 by both. The group is faded once as
    // a whole, so all three give 0x80; two separately faded rects would give about 0xBF in the
    // overlap.
    for (int x : {5, 15, 25}) {
        const uint32_t p = canvas.PixelAt(x, 5);
        EXPECT_NEAR(Channel(p, 16), 0x80, 1) << x;
        EXPECT_EQ(Channel(p, 16), Channel(p, 0));
    }
    EXPECT_EQ(canvas.PixelAt(35, 5), kBlack);
}

// A group bounded by the rows its painting lies in is made over those rows
// only, whatever the matrix, and fades to the same pixels as a group over
// the whole surface.
TEST(PaintCanvas, AGroupBoundByItsRowsCoversOnlyThemAndFadesTheSame) {
    struct Case {
        const char* what;
        XRRect rows;  // in the surface's pixels
        float dx, dy, turn;
        int groupHeight;
    };
    // Fractional rows widen outwards: 19.25 to 49.75 becomes 19 to 50, which is 31 rows. The rows
    // are in surface pixels and ignore the matrix: under the shift of 50 the ellipse's rows 20 to
    // 38 land on 70 to 88, inside the 60 to 100 given.
    const Case cases[] = {
        {"whole rows", {0, 20, 200, 30}, 0, 0, 0, 30},
        {"fractional rows widen to whole ones", {5.5f, 19.25f, 50, 30.5f}, 0, 0, 0, 31},
        {"under a translation", {0, 60, 200, 40}, 30, 50, 0, 40},
        {"under a rotation", {0, 10, 200, 60}, 0, 0, 30, 60},
    };
    for (const Case& c : cases) {
        int seenHeight = 0;
        auto paint = [&](PaintCanvas& canvas, const XRRect* rows) {
            canvas.Clear(kBlack);
            canvas.Save();
            canvas.Translate(c.dx, c.dy);
            canvas.Rotate(c.turn, 60, 30);
            canvas.PushOpacity(0.4, rows);
            // Has to be read while the group is open, since cairo then returns the group's own
            // surface, whose height shows how much was really set up.
            seenHeight = cairo_image_surface_get_height(cairo_get_group_target(canvas.Context()));
            canvas.FillEllipse({40, 20, 40, 18}, Solid(kWhite));
            canvas.StrokeRect({50, 22, 50, 12}, Solid(kRed), 1.5f, 3, 3);
            EXPECT_TRUE(canvas.PopOpacity()) << c.what;
            EXPECT_TRUE(canvas.Restore()) << c.what;
            canvas.Flush();
        };
        PaintCanvas whole(200, 150), bounded(200, 150);
        paint(whole, nullptr);
        // Makes sure the canvas used for comparison really has a group over the full height.
        EXPECT_EQ(seenHeight, 150) << c.what;
        paint(bounded, &c.rows);
        EXPECT_EQ(seenHeight, c.groupHeight) << c.what;
        // Counts the differences over all 30000 pixels and expects none, which keeps a failure to
        // one message. No tolerance is given, because the bound must not change any pixel.
        int differing = 0;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x) differing += whole.PixelAt(x, y) != bounded.PixelAt(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0) << c.what;
    }
}

// A repaint reads back only some rects of its surface: a square box on whole
// pixels in one colour fills only its part inside them, and there exactly
// the pixels of the whole box; anything else (a gradient, whose levels
// depend on where a row's span starts; off whole pixels, rounded, turned,
// under a clip off whole pixels) is filled whole, as without the rects.
TEST(PaintCanvas, ABoxFilledWithinRectsFillsOnlyThemWithTheWholeBoxsPixels) {
    // The third rect overlaps the usual box, columns 10 to 159 and rows 10 to 94, only in columns
    // 10 and 11 and rows 90 to 94. A fill must therefore be cut to the common part and not take
    // over the whole rect.
    const std::vector<XRRect> limit{{20, 15, 30, 20}, {100, 50, 40, 45}, {0, 90, 12, 10}};
    using Paint = std::function<void(PaintCanvas&)>;
    const struct {
        const char* what;
        Paint paint;
        // Whether the fill is expected to stay inside the rects; false means that it is painted
        // whole despite them.
        bool limited;
    } cases[] = {
        {"an opaque box", [](PaintCanvas& c) { c.FillRect({10, 10, 150, 85}, Solid(kRed)); }, true},
        {"a translucent box", [](PaintCanvas& c) { c.FillRect({10, 10, 150, 85}, Solid(0x80FFFFFFu)); }, true},
        {"shifted by whole pixels", [](PaintCanvas& c) {
             // The shift brings (3, 13) to (10, 10), so the same box as above is filled, this time
             // through a matrix.
             c.Translate(7, -3);
             c.FillRect({3, 13, 150, 85}, Solid(0xA0FF8000u));
         }, true},
        {"a square border", [](PaintCanvas& c) { c.FillBorder({10, 10, 150, 85}, Solid(kRed), {}); }, true},
        {"around holes", [](PaintCanvas& c) {
             // The two holes overlap each other in columns 105 to 114 and rows 55 to 59, and the
             // second runs to 115, past the bottom of the box at 100.
             c.FillRectOutside({0, 0, 170, 100}, Solid(0xC0FF8000u), {{25, 20, 90, 40}, {105, 55, 10, 60}});
         }, true},
        {"inside a clip of whole pixels", [](PaintCanvas& c) {
             c.ClipRects({{0, 0, 120, 100}, {130, 60, 40, 40}});
             c.FillRect({10, 10, 150, 85}, Solid(kRed));
         }, true},
        {"a gradient", [](PaintCanvas& c) { c.FillRect({10, 10, 150, 85}, Gradient({0, 0}, {1, 1}, kRed, kWhite)); },
         false},
        {"off whole pixels", [](PaintCanvas& c) { c.FillRect({10.5f, 10, 150, 85}, Solid(kRed)); }, false},
        {"rounded", [](PaintCanvas& c) { c.FillRect({10, 10, 150, 85}, Solid(kRed), 6, 6); }, false},
        {"a rounded border", [](PaintCanvas& c) { c.FillBorder({10, 10, 150, 85}, Solid(kRed), {0, 5, 0, 0}); },
         false},
        {"shifted by half a pixel", [](PaintCanvas& c) {
             // Moves the left edge to 10.5, so the outer columns are only half covered and have to
             // be blended.
             c.Translate(0.5f, 0);
             c.FillRect({10, 10, 150, 85}, Solid(kRed));
         }, false},
        {"turned", [](PaintCanvas& c) {
             // The quarter turn maps (x, y) to (137 - y, x - 33), which puts the box on columns 42
             // to 126 and rows 7 to 96. It is filled whole although its sides still lie on whole
             // pixels.
             c.Rotate(90, 85, 52);
             c.FillRect({40, 10, 90, 85}, Solid(kRed));
         }, false},
        {"inside a clip off whole pixels", [](PaintCanvas& c) {
             c.ClipRect({0, 0, 120.5f, 100});
             c.FillRect({10, 10, 150, 85}, Solid(kRed));
         }, false},
    };
    const auto inLimit = [&limit](int x, int y) {
        for (const XRRect& r : limit)
            if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return true;
        return false;
    };
    for (const auto& c : cases) {
        PaintCanvas whole(170, 100), within(170, 100);
        for (PaintCanvas* canvas : {&whole, &within}) {
            canvas->Clear(kBlue);
            canvas->Save();
            // Both canvases run the same calls; only one gets the rects. Null lifts the limit
            // again, as is done before Restore below.
            canvas->LimitBoxFills(canvas == &within ? &limit : nullptr);
            c.paint(*canvas);
            canvas->LimitBoxFills(nullptr);
            EXPECT_TRUE(canvas->Restore()) << c.what;
            canvas->Flush();
        }
        int apart = 0, filledOutside = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 170; ++x) {
                // Inside the rects, and everywhere in the cases without a limit, the pixel must
                // equal that of the whole fill. Elsewhere the blue from Clear must have survived.
                const uint32_t expected = inLimit(x, y) || !c.limited ? whole.PixelAt(x, y) : kBlue;
                apart += within.PixelAt(x, y) != expected ? 1 : 0;
                // Counts what the unlimited fill paints outside the rects. Without this, a case
                // whose box lay entirely within them would pass and prove nothing.
                filledOutside += !inLimit(x, y) && whole.PixelAt(x, y) != kBlue ? 1 : 0;
            }
        EXPECT_EQ(apart, 0) << c.what;
        EXPECT_GT(filledOutside, 1000) << c.what << ": the whole box reaches past the rects";
    }
}

// A group bounded by a box that holds all its painting is made over that
// box only, whatever the matrix, and fades to the same pixels as a group
// over the whole surface.
TEST(PaintCanvas, AGroupWithinItsBoxCoversOnlyItAndFadesTheSame) {
    struct Case {
        const char* what;
        XRRect box;  // in the surface's pixels
        float dx, dy, turn;
        int groupWidth, groupHeight;
    };
    // Both directions widen outwards: 35.5 to 105.5 becomes 35 to 106, 71 columns, and 15.25 to
    // 41.75 becomes 15 to 42, 27 rows. The box is in surface pixels, so it must hold the painting
    // as it lies after the shift or turn: under the translation the shapes span columns 70 to 130,
    // inside 66 to 136.
    const Case cases[] = {
        {"whole pixels", {36, 16, 70, 26}, 0, 0, 0, 70, 26},
        {"fractional sides widen to whole pixels", {35.5f, 15.25f, 70, 26.5f}, 0, 0, 0, 71, 27},
        {"under a translation", {66, 66, 70, 26}, 30, 50, 0, 70, 26},
        {"under a rotation", {20, 0, 100, 75}, 0, 0, 30, 100, 75},
    };
    for (const Case& c : cases) {
        int seenWidth = 0, seenHeight = 0;
        auto paint = [&](PaintCanvas& canvas, const XRRect* box) {
            canvas.Clear(kBlack);
            canvas.Save();
            canvas.Translate(c.dx, c.dy);
            canvas.Rotate(c.turn, 60, 30);
            // PushOpacityWithin bounds the group in width and height, while the rows given to
            // PushOpacity in the earlier test are checked for height alone. The opacity is the
            // same on both paths, so the results can be compared.
            if (box) canvas.PushOpacityWithin(0.4, *box);
            else canvas.PushOpacity(0.4);
            seenWidth = cairo_image_surface_get_width(cairo_get_group_target(canvas.Context()));
            seenHeight = cairo_image_surface_get_height(cairo_get_group_target(canvas.Context()));
            canvas.FillEllipse({40, 20, 40, 18}, Solid(kWhite));
            canvas.StrokeRect({50, 22, 50, 12}, Solid(kRed), 1.5f, 3, 3);
            EXPECT_TRUE(canvas.PopOpacity()) << c.what;
            EXPECT_TRUE(canvas.Restore()) << c.what;
            canvas.Flush();
        };
        PaintCanvas whole(200, 150), bounded(200, 150);
        paint(whole, nullptr);
        EXPECT_EQ(seenWidth, 200) << c.what;
        paint(bounded, &c.box);
        EXPECT_EQ(seenWidth, c.groupWidth) << c.what;
        EXPECT_EQ(seenHeight, c.groupHeight) << c.what;
        int differing = 0, painted = 0;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x) {
                differing += whole.PixelAt(x, y) != bounded.PixelAt(x, y) ? 1 : 0;
                painted += whole.PixelAt(x, y) != kBlack ? 1 : 0;
            }
        EXPECT_EQ(differing, 0) << c.what;
        // Guards against two empty canvases being equal: the shapes must really have been painted.
        EXPECT_GT(painted, 500) << c.what;
    }
}

TEST(PaintCanvas, BrushOpacityAndTransparentColour) {
    BlackCanvas canvas;
    // Two ways to the same half-covered white: an opaque colour faded by the brush, and an alpha
    // of 0x80 in the colour itself. Over black both give about 0x80.
    PaintBrush half = Solid(kWhite);
    half.opacity = 0.5f;
    canvas.FillRect({0, 0, 10, 10}, half);
    canvas.FillRect({10, 0, 10, 10}, Solid(0x80FFFFFFu));
    EXPECT_NEAR(Channel(canvas.PixelAt(5, 5), 8), 0x80, 1);
    EXPECT_NEAR(Channel(canvas.PixelAt(15, 5), 8), 0x80, 1);
}

TEST(PaintCanvas, GradientFollowsThePaintedBox) {
    BlackCanvas canvas(200, 20);
    const PaintBrush brush = Gradient({0, 0.5f}, {1, 0.5f}, kBlack, kWhite);
    // The same brush is used for two boxes side by side. Each must start dark and end light by
    // itself; a gradient fixed to the canvas would not begin again at column 100.
    canvas.FillRect({0, 0, 100, 10}, brush);
    canvas.FillRect({100, 0, 100, 10}, brush);
    for (int offset : {0, 100}) {
        EXPECT_LT(Channel(canvas.PixelAt(offset, 5), 16), 8);
        EXPECT_GT(Channel(canvas.PixelAt(offset + 99, 5), 16), 247);
        EXPECT_NEAR(Channel(canvas.PixelAt(offset + 50, 5), 16), 0x80, 3);
    }
    // Starts below the lowest possible level, so that the first sample passes even when it is 0.
    // From there the level must rise strictly every ten columns.
    int previous = -1;
    for (int x = 0; x < 100; x += 10) {
        const int level = Channel(canvas.PixelAt(x, 5), 16);
        EXPECT_GT(level, previous);
        previous = level;
    }
}

TEST(PaintCanvas, ClipAndSaveRestore) {
    BlackCanvas canvas;
    canvas.Save();
    canvas.ClipRect({0, 0, 10, 10});
    canvas.FillRect({0, 0, 60, 40}, Solid(kRed));
    EXPECT_TRUE(canvas.Restore());
    EXPECT_EQ(canvas.PixelAt(9, 9), kRed);
    EXPECT_EQ(canvas.PixelAt(10, 9), kBlack);
    EXPECT_EQ(canvas.PixelAt(9, 10), kBlack);
    // Lies outside the former clip of 10 by 10, so it can show only if Restore removed the clip.
    canvas.FillRect({20, 20, 5, 5}, Solid(kBlue));
    EXPECT_EQ(canvas.PixelAt(22, 22), kBlue) << "clip gone after Restore";
}

TEST(PaintCanvas, TranslateAndRotateAboutACentre) {
    BlackCanvas canvas;
    canvas.Save();
    canvas.Translate(5, 0);
    canvas.FillRect({0, 0, 2, 2}, Solid(kRed));
    canvas.Rotate(90, 15, 15);  // (x, y) -> (30 - y, x) before the translation
    // The turn sends the box to columns 28 to 29 and rows 10 to 19, and the earlier shift of 5
    // then moves it to columns 33 and 34, hence white at (34, 15). Unturned it would cover columns
    // 15 to 24 in rows 0 and 1, which is why (20, 1) must stay black.
    canvas.FillRect({10, 0, 10, 2}, Solid(kWhite));
    EXPECT_TRUE(canvas.Restore());
    EXPECT_EQ(canvas.PixelAt(5, 0), kRed);
    EXPECT_EQ(canvas.PixelAt(4, 0), kBlack);
    EXPECT_EQ(canvas.PixelAt(34, 15), kWhite);
    EXPECT_EQ(canvas.PixelAt(20, 1), kBlack);
}

TEST(PaintCanvas, DashedLineInMultiplesOfTheThickness) {
    BlackCanvas canvas;
    // The centre line at 5.5 with a thickness of 1 covers exactly row 5. The dashes {2, 2} then
    // mean two pixels on and two off.
    canvas.StrokeLine({0, 5.5f}, {40, 5.5f}, Solid(kWhite), 1, {2, 2});
    const char* expected = "11001100110011001100";
    for (int x = 0; x < 20; ++x) EXPECT_EQ(canvas.PixelAt(x, 5), expected[x] == '1' ? kWhite : kBlack) << x;
    // At thickness 2 the dashes {1, 1} also come to two pixels on and two off. The line at 20
    // covers rows 19 and 20.
    canvas.StrokeLine({0, 20}, {40, 20}, Solid(kWhite), 2, {1, 1});
    const char* thick = "11001100";
    for (int x = 0; x < 8; ++x) EXPECT_EQ(canvas.PixelAt(x, 19), thick[x] == '1' ? kWhite : kBlack) << x;
}

TEST(PaintCanvas, FillRuleOfPolygonsAndPaths) {
    // Two squares drawn the same way round, one inside the other; and a
    // pentagram, whose centre is wound twice.
    PathGeometry nested;
    std::string error;
    ASSERT_TRUE(ParsePathData("M0,0 H40 V40 H0 Z M10,10 H30 V30 H10 Z", &nested, &error)) << error;
    std::vector<XRPoint> star;
    for (int k = 0; k < 5; ++k) {
        // Steps of 144 degrees go to every second corner of a pentagon, starting at the top, since
        // y points down and -90 is up. Joining the points in this order makes the lines cross and
        // wind twice around the centre (75, 25).
        const double a = (-90 + 144 * k) * std::numbers::pi / 180;
        star.push_back({static_cast<float>(75 + 24 * std::cos(a)), static_cast<float>(25 + 24 * std::sin(a))});
    }
    struct Case {
        PaintFillRule rule;
        uint32_t centre;
        uint32_t starCentre;
    };
    // In both figures the centre is enclosed twice in the same direction. EvenOdd sees an even
    // count and leaves a hole; Nonzero sees 2 and fills it.
    for (const Case c : {Case{PaintFillRule::EvenOdd, kBlack, kBlack}, Case{PaintFillRule::Nonzero, kWhite, kRed}}) {
        BlackCanvas canvas(100, 50);
        nested.fillRule = c.rule;
        canvas.FillPath(nested, Solid(kWhite));
        EXPECT_EQ(canvas.PixelAt(20, 20), c.centre);
        EXPECT_EQ(canvas.PixelAt(5, 5), kWhite);
        canvas.FillPolygon(star, Solid(kRed), c.rule);
        EXPECT_EQ(canvas.PixelAt(75, 25), c.starCentre);
        EXPECT_GT(Channel(canvas.PixelAt(75, 10), 16), 200) << "a spike";
        EXPECT_EQ(canvas.PixelAt(60, 8), kBlack) << "between two spikes";
    }
}

// A cairo context that has run into an error stays in it and ignores later drawing. One bad number
// let through would therefore cost everything painted afterwards, so the canvas has to stop such
// values first.
TEST(PaintCanvas, BadInputNeverBreaksTheCanvas) {
    BlackCanvas canvas;
    const float nan = std::nanf("");
    canvas.FillRect({nan, 0, 10, 10}, Solid(kWhite));
    canvas.FillRect({0, 0, -10, 10}, Solid(kWhite));
    canvas.StrokeRect({0, 0, 10, 10}, Solid(kWhite), -1);
    canvas.StrokeRect({0, 0, 10, 10}, Solid(kWhite), 1, 1e9f, nan, {-1, 2});
    canvas.StrokeLine({0, 0}, {10, nan}, Solid(kWhite), 1);
    canvas.StrokePolyline({{0, 0}}, Solid(kWhite), 1);
    canvas.FillPolygon({}, Solid(kWhite));
    // A NaN that got into the matrix would displace all later drawing. The red rect at the end
    // lands in its proper place only if this call and the next leave the matrix alone.
    canvas.Translate(nan, 1);
    canvas.Rotate(nan, 0, 0);
    canvas.Save();
    // An unusable clip must not count as no clip: the blue fill covers the whole canvas, yet (20,
    // 20) is expected to be black afterwards.
    canvas.ClipRect({0, 0, nan, 10});
    canvas.FillRect({0, 0, 60, 40}, Solid(kBlue));
    EXPECT_TRUE(canvas.Restore());
    PaintBrush noStops;
    noStops.kind = PaintBrush::Linear;
    canvas.FillRect({0, 0, 10, 10}, noStops);
    // Both stops are white, so the expected pixel is exact while the gradient code is still used.
    canvas.FillRect({0, 0, 10, 10}, Gradient({0, 0}, {1, 1}, kWhite, kWhite), 0, 0);
    EXPECT_FALSE(canvas.Restore()) << "nothing saved";
    EXPECT_FALSE(canvas.PopOpacity()) << "no group pushed";
    // Saved states and opacity groups share one nesting order. PopOpacity must refuse here without
    // removing the saved state, since the Restore that follows still has to find it.
    canvas.Save();
    EXPECT_FALSE(canvas.PopOpacity()) << "a state, not a group, is on top";
    EXPECT_TRUE(canvas.Restore());
    EXPECT_TRUE(canvas.Healthy());
    EXPECT_EQ(canvas.PixelAt(20, 20), kBlack);
    EXPECT_EQ(canvas.PixelAt(5, 5), kWhite) << "the good gradient still painted";
    // Draws once more after all the bad calls, which shows that the canvas still paints and that
    // its position and clip are intact.
    canvas.FillRect({20, 20, 5, 5}, Solid(kRed));
    EXPECT_EQ(canvas.PixelAt(22, 22), kRed);
}

// Puts the fills, strokes, dashes, caps, joins, paths and a group into one picture, to catch
// changes in edges and curves that the checks of single pixels miss. A deliberate change in the
// drawing needs a new reference image.
TEST(PaintCanvas, ShapesSceneMatchesReference) {
    PaintCanvas canvas(200, 120);
    canvas.Clear(0xFF20303Cu);
    canvas.FillRect({8, 8, 60, 30}, Gradient({0, 0}, {0, 1}, 0xFF6FA8DCu, 0xFF1C4587u), 6, 6);
    canvas.StrokeRect({8, 8, 60, 30}, Solid(kWhite), 1, 6, 6);
    canvas.FillBorder({76, 8, 50, 30}, Solid(0xFF3C3C3Cu), {10, 0, 10, 0});
    canvas.StrokeBorder({76, 8, 50, 30}, Solid(0xFFF1C232u), {2, 1, 2, 4}, {10, 0, 10, 0});
    canvas.FillEllipse({134, 6, 56, 34}, Gradient({0, 0}, {1, 1}, 0xFFE06666u, 0xFF674EA7u));
    canvas.StrokeEllipse({134, 6, 56, 34}, Solid(kWhite), 2, {2, 1});
    canvas.StrokeLine({8, 50}, {190, 50}, Solid(0xFF93C47Du), 3, {3, 2}, XRPenLineCap_Round);
    // The empty list means a solid line; it has to be given because the join comes after it.
    canvas.StrokePolyline({{8, 110}, {30, 62}, {52, 100}, {74, 70}}, Solid(0xFFFFD966u), 4, {},
                          XRPenLineJoin_Round);
    canvas.FillPolygon({{84, 110}, {104, 62}, {124, 110}}, Solid(0xFF76A5AFu));
    PathGeometry arrow;
    std::string error;
    ASSERT_TRUE(ParsePathData("M 134,86 A 24,24 0 1 1 182,86 L 170,86 L 182,104 L 194,86 Z", &arrow, &error))
        << error;
    canvas.FillPath(arrow, Solid(0xFFB4A7D6u));
    canvas.StrokePath(arrow, Solid(kBlack), 1.5f);
    // The two white rects overlap in columns 60 to 109 and rows 90 to 99. The reference shows an
    // even half fade there, as in the opacity test above.
    canvas.PushOpacity(0.5);
    canvas.FillRect({40, 80, 70, 20}, Solid(kWhite));
    canvas.FillRect({60, 90, 70, 20}, Solid(kWhite));
    canvas.PopOpacity();
    ExpectMatchesReference(canvas, "paint_shapes");
}

TEST(PaintCanvas, TextSceneMatchesReference) {
    PaintCanvas canvas(200, 120);
    canvas.Clear(kWhite);
    const PaintBrush ink = Solid(0xFF202020u);
    // The euro sign and the accented letter go beyond ASCII, so the picture also covers the choice
    // of glyphs for them.
    DrawText(canvas, u"Tahoma 12 \u20AC\u00E9", {"Tahoma", 12, 400}, {4, 2, 192, 16}, XRTextAlignment_Left, ink);
    DrawText(canvas, u"Semibold centred", {"Segoe UI Semibold", 14, 400}, {4, 18, 192, 18},
             XRTextAlignment_Center, Solid(0xFF1C4587u));
    DrawText(canvas, u"Mono 0123", {"Courier New", 12, 400}, {4, 38, 192, 16}, XRTextAlignment_Right, ink);
    canvas.FillRect({4, 56, 120, 60}, Solid(0xFFEEEEEEu));
    // The text holds its own line break and is also too long for the width of 120, so both forced
    // and automatic breaks are drawn. The grey rect beneath it shows the box it has to fit.
    DrawText(canvas, u"A wrapped paragraph of a few words\nand a second line", {"Arial", 11, 400},
             {4, 56, 120, 60}, XRTextAlignment_Left, ink, true);
    // Text takes any brush: here the colour runs from red to blue along the line.
    DrawText(canvas, u"24px", {"Arial", 24, 700}, {128, 70, 68, 30}, XRTextAlignment_Left,
             Gradient({0, 0}, {1, 0}, 0xFFCC0000u, 0xFF0000CCu));
    ExpectMatchesReference(canvas, "paint_text");
}

}  // namespace
