// The chart layout items: the diagram count, a channel's height and the
// reticle column.
#include <gtest/gtest.h>

#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "menus/chart_layout_page.h"
#include "menus/menu_fixture.h"

namespace {

// The handlers under test take an edited value from a global, limit it, and write the limited
// value back; the diagram count also goes to gSetup, depending on the current menu screen. The
// setup, the height maximum and the screen number are therefore saved and restored around each
// test, while the edit globals are assigned by the tests that use them.
class ChartLayoutPage : public MenuScreenFixture {
protected:
    void SetUp() override {
        MenuScreenFixture::SetUp();
        setup_ = gSetup;
        maximum_ = gLogicTraceHeightMax;
        screen_ = gMenuScreen;
    }
    void TearDown() override {
        gSetup = setup_;
        gLogicTraceHeightMax = maximum_;
        gMenuScreen = screen_;
        MenuScreenFixture::TearDown();
    }
    SetupRecord setup_{};
    uint8_t maximum_ = 0;
    uint8_t screen_ = 0;
};

// A count outside the range becomes 1, not the nearest limit: 0, 201 and 230 all give 1, while 200
// is kept.
TEST_F(ChartLayoutPage, DiagramCountStaysWithinOneTo200) {
    const struct {
        uint8_t edited;
        uint8_t stored;
    } kCases[] = {{0, 1}, {230, 1}, {201, 1}, {200, 200}, {1, 1}, {7, 7}};
    gMenuScreen = 6;
    for (const auto& c : kCases) {
        gDiagramCountEdit = c.edited;
        OnDiagramCountItem();
        EXPECT_EQ(gDiagramCountEdit, c.stored) << int{c.edited};
        EXPECT_EQ(gSetup.ChartLayout.BandCount, c.stored) << int{c.edited};
    }
    // On the trace screen the layout keeps its count.
    gMenuScreen = 11;
    gDiagramCountEdit = 9;
    OnDiagramCountItem();
    // Still the 7 stored by the last row of the table above, so that row must stay last or this
    // value must change with it.
    EXPECT_EQ(gSetup.ChartLayout.BandCount, 7);
}

// The start is first held to the maximum less 5, then the height to the room left, with 5 as its
// minimum. With maximum 250, start 240 and height 50, the start stays and the height becomes 10.
// With maximum 100, start 300 and height 0, the results are 95 and 5.
TEST_F(ChartLayoutPage, HeightWithinTheMaximum) {
    const struct {
        uint8_t maximum;
        uint16_t start;
        uint16_t height;
        uint16_t startAfter;
        uint16_t heightAfter;
    } kCases[] = {
        {250, 0, 3, 0, 5},       {250, 240, 50, 240, 10}, {250, 100, 150, 100, 150},
        {250, 100, 151, 100, 150},
        {250, 249, 20, 245, 5},  // a start past the room for 5 mm: no negative height
        {250, 600, 20, 245, 5},  {100, 300, 0, 95, 5},   {200, 10, 190, 10, 190},
    };
    for (const auto& c : kCases) {
        gLogicTraceHeightMax = c.maximum;
        gChannelStartEdit = c.start;
        gChannelHeightEdit = c.height;
        OnChannelHeightItem();
        EXPECT_EQ(gChannelStartEdit, c.startAfter) << c.start << "+" << c.height;
        EXPECT_EQ(gChannelHeightEdit, c.heightAfter) << c.start << "+" << c.height;
        EXPECT_LE(gChannelStartEdit + gChannelHeightEdit, c.maximum);
    }
}

TEST_F(ChartLayoutPage, ReticleColumnShowsTheWidthOnlyWithAReticle) {
    gSetup.GridPattern = 0;
    gSetup.ChartLayout.BandCount = 4;
    // Three columns, so that index 2 used below is an existing one.
    gMenuColumnCount = 3;
    gMenuColumnTitles[2] = "x\0x\0x\0x\0x\0x\0\x01";
    BuildReticleColumn(2);
    EXPECT_EQ(gDiagramCountEdit, 4);
    EXPECT_STREQ(Tr(MenuItemAt(2, 3)->label), "DIV");
    EXPECT_EQ(MenuItemAt(2, 4), nullptr);
    // The handler rebuilds the column as well as storing the pattern, so items must be fetched
    // again after each call: row 4 exists only while a reticle is chosen.
    MenuItemAt(2, 2)->handler();   // "10 mm"
    EXPECT_EQ(gSetup.GridPattern, 2);
    ASSERT_NE(MenuItemAt(2, 4), nullptr);
    EXPECT_EQ(MenuItemAt(2, 4)->value, &gSetup.GridOption);
    MenuItemAt(2, 0)->handler();   // "Sans"
    EXPECT_EQ(gSetup.GridPattern, 0);
    EXPECT_EQ(MenuItemAt(2, 4), nullptr);
    // No check follows; the call only has to return without touching anything outside the tables.
    BuildReticleColumn(31);   // past the tables: nothing
}

TEST_F(ChartLayoutPage, TitleAndMarkTextsOpenTheKeyboardFor124Characters) {
    EXPECT_EQ(kTitleTextItem.count, 124);
    // The item points straight at the setup's title, so an edit through it lands in gSetup.
    EXPECT_EQ(kTitleTextItem.value, gSetup.Title);
    EXPECT_EQ(kMarkTextItem.count, 124);
    EXPECT_EQ(ItemType(kMarkTextItem), kItemText);
}

}  // namespace
