/*
 * Tests image loading, placement and raw pixel copying by painting onto a small grey canvas and
 * reading single pixels back. The input PNG is drawn and encoded in memory with cairo, so the
 * tests need no image file on disk. The drawing tests look both inside and just outside the target
 * box, because grey that has changed there shows paint leaking out. Refused input must come back
 * as false or an empty image, and the loaders must also give an error text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/xaml/paint_image.h"

namespace {

// Colours are words with alpha in the top byte, then red, green and blue. Both paints differ from
// the grey, so an untouched pixel can't pass for a drawn one.
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kGrey = 0xFF404040u;

// Write callback for cairo, which may hand over the PNG in several pieces. Each piece goes on the
// end of the vector passed as the closure, and any status other than success would stop the
// encoding.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::vector<uint8_t>*>(closure)->insert(static_cast<std::vector<uint8_t>*>(closure)->end(), data,
                                                        data + length);
    return CAIRO_STATUS_SUCCESS;
}

// A 4 x 2 PNG: the left half red, the right half blue.
std::vector<uint8_t> RedBluePng() {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 2);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, 2, 2);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_rectangle(cr, 2, 0, 2, 2);
    cairo_fill(cr);
    cairo_destroy(cr);
    std::vector<uint8_t> png;
    cairo_surface_write_to_png_stream(surface, AppendBytes, &png);
    cairo_surface_destroy(surface);
    return png;
}

// Uses EXPECT because gtest's ASSERT macros return void and can't be used in a function with a
// result. Callers therefore need their own ASSERT_TRUE before dereferencing the image.
std::shared_ptr<PaintImage> RedBlue() {
    const std::vector<uint8_t> png = RedBluePng();
    std::string error;
    auto image = LoadPngImage(png.data(), png.size(), &error);
    EXPECT_TRUE(image) << error;
    return image;
}

struct GreyCanvas : PaintCanvas {
    GreyCanvas() : PaintCanvas(20, 20) { Clear(kGrey); }
};

TEST(PaintImage, LoadsAPngFromMemory) {
    const auto image = RedBlue();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width(), 4);
    EXPECT_EQ(image->Height(), 2);
    GreyCanvas canvas;
    DrawImage(canvas, *image, {0, 0, 4, 2}, XRStretch_None);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(canvas.PixelAt(x, 1), x < 2 ? kRed : kBlue) << x;
}

TEST(PaintImage, DamagedBytesAreAnErrorNotACrash) {
    const std::vector<uint8_t> good = RedBluePng();
    std::vector<uint8_t> flipped = good;
    // The 8-byte signature and 25-byte header chunk at the front stay whole, as does the 12-byte
    // end chunk, so the decoder gets past the start before it meets the damage.
    for (size_t i = 40; i < flipped.size() - 12; ++i) flipped[i] ^= 0x5A;  // inside the image data
    const std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
    // Eight bytes are exactly the PNG signature: the file type is recognised but nothing follows
    // it.
    const std::vector<uint8_t> header(good.begin(), good.begin() + 8);
    const std::vector<uint8_t> text{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
    const std::vector<const std::vector<uint8_t>*> damaged = {&flipped, &truncated, &header, &text};
    for (const std::vector<uint8_t>* bytes : damaged) {
        std::string error;
        EXPECT_FALSE(LoadPngImage(bytes->data(), bytes->size(), &error)) << bytes->size();
        EXPECT_NE(error.find("cannot decode PNG image"), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(LoadPngImage(nullptr, 0, &error));
    EXPECT_FALSE(error.empty());
    // A file that can't be opened must be named in the message.
    EXPECT_FALSE(LoadPngFile("/nonexistent/qes/icon.png", &error));
    EXPECT_NE(error.find("/nonexistent/qes/icon.png"), std::string::npos) << error;
}

TEST(PaintImage, StretchPlacesTheContentInItsBox) {
    struct Case {
        XRStretch stretch;
        XRRect expected;
    };
    const XRRect box{10, 10, 100, 100};
    // The content is 40 x 20, so the box allows scales of 2.5 across and 5 down. Uniform takes the
    // smaller: 100 x 50, centred at y = 10 + (100 - 50) / 2 = 35. UniformToFill takes the larger:
    // 200 x 100, centred at x = 10 + (100 - 200) / 2 = -40, so its result reaches outside the box
    // and the drawing code has to clip.
    const Case cases[] = {
        {XRStretch_None, {40, 50, 40, 20}},
        {XRStretch_Fill, {10, 10, 100, 100}},
        {XRStretch_Uniform, {10, 35, 100, 50}},
        {XRStretch_UniformToFill, {-40, 10, 200, 100}},
    };
    for (const Case& c : cases) {
        const XRRect r = StretchDestination(40, 20, box, c.stretch);
        SCOPED_TRACE(c.stretch);
        EXPECT_FLOAT_EQ(r.x, c.expected.x);
        EXPECT_FLOAT_EQ(r.y, c.expected.y);
        EXPECT_FLOAT_EQ(r.width, c.expected.width);
        EXPECT_FLOAT_EQ(r.height, c.expected.height);
    }
    // A zero content or box size would make the scale a division by zero or a scale of zero; both
    // must give an empty rectangle.
    EXPECT_EQ(StretchDestination(0, 20, box, XRStretch_Fill).width, 0) << "no content";
    EXPECT_EQ(StretchDestination(40, 20, {0, 0, 0, 10}, XRStretch_Uniform).width, 0) << "no box";
}

TEST(PaintImage, DrawnImagesStayInsideTheirBox) {
    const auto image = RedBlue();
    ASSERT_TRUE(image);
    {
        // Scale 1 but centred one column left: the outer columns are clipped away.
        GreyCanvas canvas;
        // The image covers columns 9 to 12 while the box covers only 10 and 11. Those two show
        // source columns 1 and 2, the last red and the first blue.
        DrawImage(canvas, *image, {10, 10, 2, 2}, XRStretch_UniformToFill);
        EXPECT_EQ(canvas.PixelAt(9, 10), kGrey);
        EXPECT_EQ(canvas.PixelAt(10, 10), kRed);
        EXPECT_EQ(canvas.PixelAt(11, 11), kBlue);
        EXPECT_EQ(canvas.PixelAt(12, 10), kGrey);
    }
    {
        // Twice the size, centred vertically in an 8 x 8 box: rows 2..5.
        GreyCanvas canvas;
        DrawImage(canvas, *image, {0, 0, 8, 8}, XRStretch_Uniform);
        EXPECT_EQ(canvas.PixelAt(0, 1), kGrey);
        // The samples lie at the outer corners, away from the red and blue border at x = 4 where
        // smoothing could mix the colours.
        EXPECT_EQ(canvas.PixelAt(0, 2), kRed);
        EXPECT_EQ(canvas.PixelAt(7, 5), kBlue);
        EXPECT_EQ(canvas.PixelAt(0, 6), kGrey);
        EXPECT_EQ(canvas.PixelAt(8, 3), kGrey);
    }
}

TEST(PaintImage, PixelsAreCopiedInPlaceOneToOne) {
    // Three columns of a five-word stride; the top byte means nothing.
    const uint32_t pixels[2 * 5] = {0x00FF0000u, 0x0000FF00u, 0x120000FFu, 0xDEADBEEFu, 0xDEADBEEFu,
                                    0xFF102030u, 0x00405060u, 0x80708090u, 0xDEADBEEFu, 0xDEADBEEFu};
    GreyCanvas canvas;
    // The stride is in bytes, 20 for five words, though only three columns are drawn. The
    // 0xDEADBEEF words are padding: reading rows as if they were three words wide would bring them
    // onto the canvas.
    ASSERT_TRUE(DrawPixels(canvas, pixels, 3, 2, 5 * 4, {4, 6, 3, 2}));
    for (int y = 0; y < 2; ++y) {
        // The expected value forces alpha to full, so 0x00405060 must arrive as 0xFF405060 and not
        // as a transparent pixel.
        for (int x = 0; x < 3; ++x) EXPECT_EQ(canvas.PixelAt(4 + x, 6 + y), pixels[y * 5 + x] | 0xFF000000u);
    }
    EXPECT_EQ(canvas.PixelAt(7, 6), kGrey);
    EXPECT_EQ(canvas.PixelAt(4, 8), kGrey);
    // Stretched to twice the size: the whole box covered, nothing past it.
    ASSERT_TRUE(DrawPixels(canvas, pixels, 3, 2, 5 * 4, {10, 10, 6, 4}));
    EXPECT_EQ(canvas.PixelAt(10, 10), 0xFFFF0000u);
    // Each source pixel now covers 2 x 2, so the last one, 0x80708090, fills columns 14 and 15 of
    // rows 12 and 13. This is the far corner of the box.
    EXPECT_EQ(canvas.PixelAt(15, 13), 0xFF708090u);
    EXPECT_EQ(canvas.PixelAt(16, 13), kGrey);
    EXPECT_EQ(canvas.PixelAt(15, 14), kGrey);
}

TEST(PaintImage, BadPixelBuffersAreRefused) {
    const uint32_t pixels[4] = {};
    struct Case {
        const uint32_t* pixels;
        int width, height, stride;
        XRRect dest;
    };
    // A stride of 10 is long enough for two pixels but isn't a whole number of 4-byte words. The
    // NaN position needs its own case because every ordered comparison with NaN is false, so a
    // plain range test can let it through.
    const Case cases[] = {
        {nullptr, 2, 2, 8, {0, 0, 2, 2}},     {pixels, 0, 2, 8, {0, 0, 2, 2}},
        {pixels, 2, -1, 8, {0, 0, 2, 2}},     {pixels, 2, 2, 4, {0, 0, 2, 2}},  // stride below the width
        {pixels, 2, 2, 10, {0, 0, 2, 2}},     {pixels, 2, 2, 8, {0, 0, 0, 2}},
        {pixels, 2, 2, 8, {std::nanf(""), 0, 2, 2}},
    };
    GreyCanvas canvas;
    for (const Case& c : cases) EXPECT_FALSE(DrawPixels(canvas, c.pixels, c.width, c.height, c.stride, c.dest));
    // One canvas serves all the cases, so a refusal must neither paint on it nor leave it in a
    // failed state.
    EXPECT_EQ(canvas.PixelAt(0, 0), kGrey);
    EXPECT_TRUE(canvas.Healthy());
}

}  // namespace
