// The drawn screen as pixels: soft keys of one, two and three key heights,
// one of them selected, the toolbar page and the text keyboard, against the
// reference images beside this test. Texts are kept as cells, not pixels.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/setup_record.h"
#include "menus/legacy_toolbar.h"
#include "menus/menu_fixture.h"
#include "menus/text_keyboard.h"
#include "platform/xaml/paint_canvas.h"
#include "tests/platform/xaml/reference_image.h"

namespace {

char gName[8] = {};
const MenuItem kName = {EditItemText, gName, kItemText, 6, "Nom\0Name\0^^^^\x01", nullptr, nullptr, nullptr};

class LegacyReferenceImages : public MenuScreenFixture {
protected:
    // The 5-5-5 surface as an opaque ARGB image.
    void Expect(const char* name) {
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kScreenSurfaceWidth, kScreenSurfaceHeight);
        cairo_surface_flush(image);
        auto* data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        for (int y = 0; y < kScreenSurfaceHeight; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
            for (int x = 0; x < kScreenSurfaceWidth; ++x) {
                const uint16_t p = pixels_[y * kScreenSurfaceWidth + x];
                const uint32_t red = (p >> 10 & 0x1F) << 3;
                const uint32_t green = (p >> 5 & 0x1F) << 3;
                const uint32_t blue = (p & 0x1F) << 3;
                row[x] = 0xFF000000u | red << 16 | green << 8 | blue;
            }
        }
        cairo_surface_mark_dirty(image);
        {
            PaintCanvas canvas(image);
            ExpectMatchesReference(canvas, std::string(QES_MENUS_REFERENCE_DIR) + "/" + name, 0, 0);
        }
        cairo_surface_destroy(image);
    }
};

TEST_F(LegacyReferenceImages, SoftKeysOfOneToThreeKeysOneSelected) {
    DrawSoftKeyBox(0, 0, 1, false, nullptr);
    DrawSoftKeyBox(1, 1, 2, true, nullptr);
    DrawSoftKeyBox(3, 2, 3, false, nullptr);
    Expect("soft_keys.png");
}

TEST_F(LegacyReferenceImages, ToolbarPage) {
    ShowToolbarPage();
    Expect("toolbar_page.png");
}

TEST_F(LegacyReferenceImages, TextKeyboard) {
    std::unique_ptr<SetupRecord> setup = std::make_unique<SetupRecord>(gSetup);
    std::memcpy(gName, "Ab~d?f", 7);
    gMenuItems[2] = &kName;
    gMenuColumnCount = 1;
    cursor_.selectedRow[0] = 2;
    EditItemText();
    ASSERT_EQ(gMenuUiState, kMenuUiTextKeyboard);
    Expect("text_keyboard.png");
    gSetup = *setup;
}

}  // namespace
