// The colour editor's percentages, its open, confirm and cancel, and the
// bevelled box against its reference image.
#include <gtest/gtest.h>

#include <cairo.h>

#include <string>

#include "menus/colour_editor.h"
#include "menus/menu_fixture.h"
#include "platform/xaml/paint_canvas.h"
#include "platform/xaml/reference_image.h"

namespace {

// The editor works through two global pointers: gColourTarget names the colour to change and
// gEditedColour the one the percentages act on. Tests aim them at the fixture's own member or at
// local variables, so TearDown clears both before those addresses can be used by a later test.
class ColourEditor : public MenuScreenFixture {
protected:
    void SetUp() override {
        MenuScreenFixture::SetUp();
        gMenuColumnCount = 1;
        gMenuColumnTitles[0] = "x\0x\0x\0x\0x\0x\0\x01";
    }
    void TearDown() override {
        gColourTarget = nullptr;
        gEditedColour = nullptr;
        MenuScreenFixture::TearDown();
    }
    uint32_t target_ = 0;
};

// A percentage becomes 255 * percent / 100, rounded down: 50 gives 127 (0x7F) and 1 gives 2.
// Values just above 100 are held at 100, but a byte stepped below 0 wraps to 255, so high values
// count as negative and become 0; in the table 200 still gives 100 and 201 gives 0.
TEST_F(ColourEditor, PercentagesSetTheFieldsOfTheColourLayout) {
    // The items stand for blue, green and red; red lives in bits 0-7.
    const struct {
        uint8_t percent[3];
        uint8_t shown[3];
        uint32_t colour;
    } kCases[] = {
        {{100, 0, 0}, {100, 0, 0}, 0x00FF0000},
        {{0, 0, 100}, {0, 0, 100}, 0x000000FF},
        {{0, 50, 0}, {0, 50, 0}, 0x00007F00},
        {{255, 101, 200}, {0, 100, 100}, 0x0000FFFF},   // stepped below 0, past 100
        {{201, 0, 1}, {0, 0, 1}, 0x00000002},
    };
    for (const auto& c : kCases) {
        // The top byte 0x12 must survive, while the three lower bytes start with other values and
        // must all be replaced.
        uint32_t colour = 0x12345678;
        gEditedColour = &colour;
        for (int i = 0; i < 3; ++i) gColourPercent[i] = c.percent[i];
        ApplyColourPercentages();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(gColourPercent[i], c.shown[i]) << i;
        EXPECT_EQ(colour, (0x12000000u | c.colour)) << std::hex << colour;
    }
}

TEST_F(ColourEditor, OpenFillsTheColumnAndCancelLeavesTheTarget) {
    target_ = 0x00FF8000;   // blue full, green half, no red
    gColourTarget = &target_;
    // Editing takes place in gColourEdit, a working copy. The target changes only through the
    // "Valider" row, which is why "Annuler" needs no undo.
    ShowColourEditorColumn(0);
    EXPECT_EQ(gEditedColour, &gColourEdit);
    EXPECT_EQ(gColourPercent[0], 100);
    // The green byte 0x80 is 128, and 128 * 100 / 255 rounds down to 50.
    EXPECT_EQ(gColourPercent[1], 50);
    EXPECT_EQ(gColourPercent[2], 0);
    ASSERT_NE(MenuItemAt(0, 0), nullptr);
    EXPECT_STREQ(Tr(MenuItemAt(0, 0)->label), "Annuler");
    EXPECT_STREQ(Tr(MenuItemAt(0, 1)->label), "Valider");
    EXPECT_STREQ(Tr(MenuItemAt(0, 2)->label), "Bleu");
    EXPECT_STREQ(Tr(MenuItemAt(0, 4)->label), "Rouge");
    // The lines are joined so that the check does not depend on which of them holds the label or
    // the value.
    const std::string listed = Line(1) + Line(2) + Line(3);
    EXPECT_NE(listed.find("Rouge"), std::string::npos) << listed;
    EXPECT_NE(listed.find("100%"), std::string::npos) << listed;
    gColourPercent[2] = 100;
    MenuItemAt(0, 4)->handler();
    // Green goes back through its percentage: 50 % of 255 is 127.
    EXPECT_EQ(gColourEdit, 0x00FF7FFFu);
    MenuItemAt(0, 0)->handler();   // "Annuler"
    EXPECT_EQ(target_, 0x00FF8000u);
    // Opening again starts from the unchanged target, so red is back at 0 and has to be set to 100
    // once more.
    ShowColourEditorColumn(0);
    gColourPercent[2] = 100;
    MenuItemAt(0, 4)->handler();
    MenuItemAt(0, 1)->handler();   // "Valider"
    EXPECT_EQ(target_, 0x00FF7FFFu);
}

TEST_F(ColourEditor, FirstItemZeroTitlesTheColumn) {
    uint32_t colour = 0;
    gEditedColour = &colour;
    // With first item 0 the colour items fill the column from the top and give it a title, without
    // the "Annuler" and "Valider" rows above them.
    FillColourItems(3, 0);
    EXPECT_STREQ(Tr(gMenuColumnTitles[3]), "Couleur");
    EXPECT_STREQ(Tr(MenuItemAt(3, 0)->label), "Bleu");
    FillColourItems(31, 0);   // past the tables: nothing
}

// Dark is three quarters and light one and a half times each component, rounded down and held at
// 255: 100 gives 75 (0x4B) and 150 (0x96), and 200 gives 150 and 255. Black is raised first
// because scaling 0 would give no bevel; a single component at 0, like red in the second colour,
// stays 0.
TEST_F(ColourEditor, BevelColours) {
    uint32_t dark = 0;
    uint32_t light = 0;
    DeriveBevelColours(0x000000, &dark, &light);   // raised to (10, 10, 10)
    EXPECT_EQ(dark, 0x070707u);
    EXPECT_EQ(light, 0x0F0F0Fu);
    DeriveBevelColours(0x00C86400, &dark, &light);   // red 0, green 100, blue 200
    EXPECT_EQ(dark, 0x00964B00u);
    EXPECT_EQ(light, 0x00FF9600u);
}

// The surface's 15-bit pixels as an opaque canvas.
void CopySurface(const std::vector<uint16_t>& pixels, PaintCanvas& canvas, int x0, int y0) {
    // Cairo requires a flush before its pixels are accessed directly and a mark_dirty afterwards;
    // without them, pending drawing or cached content could hide the copied pixels.
    canvas.Flush();
    cairo_surface_t* surface = canvas.Surface();
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < canvas.Height(); ++y) {
        // The stride is in bytes and may exceed the width, so the row address is computed on the
        // byte pointer before the cast.
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < canvas.Width(); ++x) {
            const uint16_t p = pixels[(y0 + y) * kScreenSurfaceWidth + x0 + x];
            // Red sits in bits 10 to 14 of the surface pixel, above green and blue. Shifting five
            // bits left by 3 makes full intensity 248, not 255, so the reference image has to hold
            // such values.
            const uint32_t r = (p >> 10 & 0x1F) << 3;
            const uint32_t g = (p >> 5 & 0x1F) << 3;
            const uint32_t b = (p & 0x1F) << 3;
            row[x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    }
    cairo_surface_mark_dirty(surface);
}

TEST_F(ColourEditor, BevelledBoxAgainstItsReference) {
    gDrawColour = 0x00A06040;   // a blue-grey fill
    // The third argument is the vertical extent: 40 rows from y = 10 end at y = 49, where the
    // bottom edge is sampled.
    DrawRoundedRect(10, 10, 40, 80, 4, 4);
    const auto at = [&](int x, int y) { return pixels_[y * kScreenSurfaceWidth + x]; };
    uint32_t dark = 0;
    uint32_t light = 0;
    DeriveBevelColours(0x00A06040, &dark, &light);
    EXPECT_EQ(at(30, 30), ToSurfacePixel(0x00A06040));   // the fill
    EXPECT_EQ(at(30, 10), ToSurfacePixel(light));        // outer top edge
    EXPECT_EQ(at(30, 49), ToSurfacePixel(dark));         // outer bottom edge
    EXPECT_EQ(at(30, 11), ToSurfacePixel(dark));         // second bevel, exchanged
    EXPECT_EQ(at(30, 14), ToSurfacePixel(light));        // inset by the border
    EXPECT_EQ(at(9, 30), 0);                             // nothing outside
    PaintCanvas canvas(100, 60);
    CopySurface(pixels_, canvas, 0, 0);
    ExpectMatchesReference(canvas, std::string(QES_MENUS_REFERENCE_DIR) + "/bevelled_box.png", 0, 0);
}

}  // namespace
