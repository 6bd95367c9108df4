// The screen's surface: its shape, cairo over the same words, PNG captures,
// and the screen modes a user can name.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/screen/screen.h"
#include "support/temp_root.h"

namespace {

// The surface as the program first sees it, looked at before any test
// paints into it.
class FirstLook : public ::testing::Environment {
public:
    // Google Test runs this before the first test of the program, so the count is taken whatever
    // order the tests run in; StartsBlackAndOpaque only reads the result.
    void SetUp() override {
        looked = true;
        const uint32_t* pixels = ScreenPixels();
        for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
            if (pixels[i] != 0xFF000000u) ++notBlack;
        }
    }
    // Tells a count of 0 that was measured from a count of 0 because SetUp never ran.
    static inline bool looked = false;
    static inline int notBlack = 0;
};

// Registered during static initialisation, as Google Test wants environments added before the
// tests are started. Google Test then owns the object and deletes it, so nothing here may.
const auto* const kFirstLook = ::testing::AddGlobalTestEnvironment(new FirstLook);

TEST(ScreenSurface, StartsBlackAndOpaque) {
    ASSERT_NE(kFirstLook, nullptr);
    ASSERT_TRUE(FirstLook::looked);
    EXPECT_EQ(FirstLook::notBlack, 0) << "pixels not opaque black at start";
}

TEST(ScreenSurface, CairoPaintsIntoThePixelWords) {
    cairo_surface_t* surface = ScreenCairoSurface();
    ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
    // The same address means one piece of memory: what cairo paints can be read through
    // ScreenPixels() without a copy, and the other way round.
    EXPECT_EQ(cairo_image_surface_get_data(surface), reinterpret_cast<unsigned char*>(ScreenPixels()));
    EXPECT_EQ(cairo_image_surface_get_format(surface), CAIRO_FORMAT_ARGB32);
    EXPECT_EQ(cairo_image_surface_get_width(surface), 1024);
    EXPECT_EQ(cairo_image_surface_get_height(surface), 600);
    // 1024 pixels of 4 bytes give 4096 bytes, so rows have no padding and pixel (x, y) is word y *
    // 1024 + x.
    EXPECT_EQ(cairo_image_surface_get_stride(surface), 4096);

    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1.0, 0.0, 0.0);
    // Covers x 1000 to 1023 and y 590 to 599. The edges lie on whole pixels, so no edge pixel is
    // blended and exact colours can be expected.
    cairo_rectangle(cr, 1000, 590, 24, 10);  // the bottom right corner
    cairo_fill(cr);
    cairo_destroy(cr);
    // Cairo may hold drawing back; the flush completes it before the words are read directly.
    cairo_surface_flush(surface);
    const uint32_t* pixels = ScreenPixels();
    EXPECT_EQ(pixels[599 * 1024 + 1023], 0xFFFF0000u);
    EXPECT_EQ(pixels[590 * 1024 + 1000], 0xFFFF0000u);
    // The neighbours just above and just left of the rectangle. The tests share one surface, so
    // what lies there depends on what ran before; it only must not be red.
    EXPECT_NE(pixels[589 * 1024 + 1000], 0xFFFF0000u);
    EXPECT_NE(pixels[590 * 1024 + 999], 0xFFFF0000u);
}

// Builds an opaque pixel whose red mixes both coordinates, with the low bytes of x as green and of
// y as blue. For (300, 2) red is 2126 & 0xFF = 0x4E, green 0x2C and blue 0x02, giving 0xFF4E2C02.
// Full alpha matters: cairo keeps colours premultiplied and PNG does not, and only opaque pixels
// are sure to survive the conversion unchanged.
uint32_t PatternPixel(int x, int y) {
    return 0xFF000000u | static_cast<uint32_t>((x * 7 + y * 13) & 0xFF) << 16 |
           static_cast<uint32_t>(x & 0xFF) << 8 | static_cast<uint32_t>(y & 0xFF);
}

TEST(ScreenSurface, PngHoldsEveryPixelExactly) {
    TempRoot folder;
    uint32_t* pixels = ScreenPixels();
    // Writing to the words behind cairo's back needs this flush before and the mark_dirty call
    // after, so that neither pending drawing nor cached state gets in the way.
    cairo_surface_flush(ScreenCairoSurface());
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) pixels[y * kScreenWidth + x] = PatternPixel(x, y);
    }
    cairo_surface_mark_dirty(ScreenCairoSurface());
    const std::string path = folder.path() + "/capture.png";
    std::string error;
    ASSERT_TRUE(ScreenWritePng(path.c_str(), &error)) << error;

    cairo_surface_t* read = cairo_image_surface_create_from_png(path.c_str());
    // Cairo returns a surface object even when reading fails, so the status has to be checked
    // before the size and data are used.
    ASSERT_EQ(cairo_surface_status(read), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_image_surface_get_width(read), 1024);
    ASSERT_EQ(cairo_image_surface_get_height(read), 600);
    const unsigned char* data = cairo_image_surface_get_data(read);
    // The stride counts bytes, which is why rows are found on a byte pointer before being read as
    // 32-bit words. The surface read back has its own stride.
    const int stride = cairo_image_surface_get_stride(read);
    int wrong = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        // Adds 1 for each pixel that differs, so a bad capture gives one failure with a count
        // instead of up to 614400 messages.
        for (int x = 0; x < kScreenWidth; ++x) wrong += row[x] != PatternPixel(x, y);
    }
    // The row pointers lead into this surface, so it is released only after the last comparison.
    cairo_surface_destroy(read);
    EXPECT_EQ(wrong, 0);
}

TEST(ScreenSurface, UnwritableCaptureGivesTheReasonAndLeavesNoFile) {
    TempRoot folder;
    struct Case {
        std::string path;
        std::string error;
    };
    // A missing parent folder and a path that is itself a folder give the system's reason after
    // the path; an empty path is refused with a message of its own.
    const Case cases[] = {
        {folder.path() + "/absent/capture.png",
         "cannot write " + folder.path() + "/absent/capture.png: No such file or directory"},
        {folder.path(), "cannot write " + folder.path() + ": Is a directory"},
        {"", "no file named for the screen capture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_FALSE(ScreenWritePng(c.path.c_str(), &error));
        EXPECT_EQ(error, c.error);
    }
    // The failed write must not have created the missing parent folder either.
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "/absent"));
}

TEST(ScreenMode, ParsesTheModesAUserCanName) {
    struct Case {
        const char* text;
        bool ok;
        ScreenMode mode;
        const char* error;
    };
    // Names match exactly: capitals and a trailing space are refused, and the message quotes the
    // text as given. A null text gets a different message from an empty one.
    const Case cases[] = {
        {"none", true, ScreenMode::None, ""},
        {"window", true, ScreenMode::Window, ""},
        {"vnc", true, ScreenMode::Vnc, ""},
        {"VNC", false, ScreenMode::Window, "unknown screen mode VNC; use none, window or vnc"},
        {"Window", false, ScreenMode::Window, "unknown screen mode Window; use none, window or vnc"},
        {"", false, ScreenMode::Window, "unknown screen mode ; use none, window or vnc"},
        {"window ", false, ScreenMode::Window, "unknown screen mode window ; use none, window or vnc"},
        {nullptr, false, ScreenMode::Window, "no screen mode given; use none, window or vnc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        // A refused text leaves the mode as it was (Window here).
        ScreenMode mode = c.ok ? (c.mode == ScreenMode::None ? ScreenMode::Window : ScreenMode::None)
                               : ScreenMode::Window;
        std::string error;
        EXPECT_EQ(ParseScreenMode(c.text, &mode, &error), c.ok);
        // For an accepted text the start value differs from the expected one, "none" starting at
        // Window and the others at None, so this fails if the parser returns true without storing
        // the mode.
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(error, c.error);
    }
    ScreenMode mode = ScreenMode::None;
    EXPECT_FALSE(ParseScreenMode("vnc2", &mode));  // the reason is optional
}

}  // namespace
