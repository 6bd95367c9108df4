// The layout's placeholder and wide blank titles, and the percentage of
// the active channel's range on a float item's key.
#include <gtest/gtest.h>

#include <string>

#include "core/channel_scale.h"
#include "core/setup_record.h"
#include "core/value_format.h"
#include "menus/menu_fixture.h"

namespace {

// Lays out menu screens and reads back line owners, text cells and pixels. One test checks that
// two special titles take no line, the other that a float item's key shows its value as a share of
// the active channel's range. The fixture lends channel 2 a range of -10 to 10 and gives the old
// one back. T6 repeats a text six times, each with its own NUL; the NUL is a separate literal, so
// a text starting with a digit cannot merge into the escape.
#define T6(s) s "\0" s "\0" s "\0" s "\0" s "\0" s "\0"
constexpr TextEntry kTitle = T6("Menu:") "\x01";
constexpr TextEntry kLabel = T6("Niveau") "\x01";

class MenuTitlesPercent : public MenuScreenFixture {
protected:
    void SetUp() override {
        MenuScreenFixture::SetUp();
        bottom_ = gScaleBottom[2];
        top_ = gScaleTop[2];
        active_ = gActiveChannel;
        gActiveChannel = 2;
        gScaleBottom[2] = -10.0f;
        // A span of 20 makes each unit 5 %, so 0 is the middle.
        gScaleTop[2] = 10.0f;
    }
    void TearDown() override {
        gScaleBottom[2] = bottom_;
        gScaleTop[2] = top_;
        gActiveChannel = active_;
        MenuScreenFixture::TearDown();
    }
    float bottom_ = 0;
    float top_ = 0;
    uint8_t active_ = 0;
};

TEST_F(MenuTitlesPercent, PlaceholderAndWideBlankTitlesOwnNoLine) {
    gMenuColumnTitles[0] = kTitle;
    gMenuColumnTitles[1] = kMenuPlaceholderTitle;
    gMenuColumnTitles[2] = kMenuWideBlankTitle;
    gMenuColumnTitles[3] = kTitle;
    gMenuColumnCount = 4;
    gDrawColour = 0;
    RefreshMenuScreen();
    // Owners are column index plus one and 0 means none: columns 0 and 3 read 1 and 4.
    EXPECT_EQ(gMenuLineOwner[0], 1);
    EXPECT_EQ(gMenuLineOwner[1], 0);
    EXPECT_EQ(gMenuLineOwner[2], 0);
    EXPECT_EQ(gMenuLineOwner[3], 4);
    EXPECT_EQ(Line(2), "");
    // The separator bar of the wide blank title: 10 rows from left + 15 to right - 16.
    const int y = gMenuAreaTop + kLineHeight * 4;
    const auto at = [&](int x, int row) { return pixels_[row * kScreenSurfaceWidth + x]; };
    // The bar's colour is sampled from its first pixel, so the test depends on no particular
    // colour.
    const uint16_t bar = at(gMenuAreaLeft + 15, y);
    EXPECT_EQ(at(gMenuAreaRight - 16, y + 9), bar);
    EXPECT_NE(at(gMenuAreaLeft + 14, y), bar);
    EXPECT_NE(at(gMenuAreaRight - 15, y), bar);
    EXPECT_NE(at(gMenuAreaLeft + 15, y + 10), bar);
}

TEST_F(MenuTitlesPercent, FloatKeyShowsThePercentageOfTheRange) {
    static float value = 0.0f;
    // Static, like the value it points to, so the address placed in gMenuItems outlives the test
    // body.
    static const MenuItem kPercent = {nullptr, &value, kItemFloatPercent, 1, kLabel, nullptr, nullptr, nullptr};
    gMenuColumnTitles[0] = kTitle;
    gMenuItems[0] = &kPercent;
    gMenuColumnCount = 1;
    const struct {
        float value;
        const char* shown;   // nullptr: the warning icon in its place
    } kCases[] = {{0.0f, "50 %"}, {9.0f, "95 %"}, {-9.9f, " 0 %"}, {-10.0f, nullptr}, {10.0f, nullptr},
                  {25.0f, nullptr}};
    for (const auto& c : kCases) {
        value = c.value;
        ClearTextCells();
        RefreshMenuScreen();
        const std::string key = Key(0, 1);
        if (c.shown == nullptr) {
            EXPECT_EQ(key.find('%'), std::string::npos) << c.value << ": " << key;
        } else {
            EXPECT_NE(key.find(c.shown), std::string::npos) << c.value << ": " << key;
        }
    }
    // An empty range shows no percentage.
    gScaleTop[2] = -10.0f;
    // This value gave 50 % above; with bottom and top both at -10 the division would have a zero
    // span.
    value = 0.0f;
    ClearTextCells();
    RefreshMenuScreen();
    EXPECT_EQ(Key(0, 1).find('%'), std::string::npos);
}

}  // namespace
