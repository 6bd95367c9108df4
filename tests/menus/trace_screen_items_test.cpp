// The trace screen's items: the limits of the speed, the display trigger
// level, position and channel, "Retour" by the trace-screen state, and the
// columns.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "acquisition/module_bus.h"
#include "acquisition/run_control.h"
#include "core/channel_set.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "display/display_controls.h"
#include "display/trace_cursors.h"
#include "core/value_format.h"
#include "texts/text_tables.h"
#include "menus/colour_editor.h"
#include "display/cursor_overlay.h"
#include "menus/drawn_cursor_view.h"
#include "menus/readout_row_editor.h"
#include "menus/menu_fixture.h"
#include "menus/trace_screen_items.h"

namespace {

// The tests write into the setup record and other globals that outlive a test, so the fixture
// copies them before and puts them back after. A global that a new test changes needs the same
// care, here or at the end of that test.
class TraceScreenItems : public MenuScreenFixture {
protected:
    void SetUp() override {
        MenuScreenFixture::SetUp();
        setup_ = gSetup;
        installed_ = gInstalledChannels;
        maxSpeed_ = gMaxChartSpeedIndex;
        // With 40 channels the highest valid index is 39, which the trigger channel test relies
        // on.
        gInstalledChannels = 40;
        gMemoryViewOn = 0;
        gMenuScreen = 0;
    }
    void TearDown() override {
        gSetup = setup_;
        gInstalledChannels = installed_;
        gMaxChartSpeedIndex = maxSpeed_;
        gDisplayKindMemory = 0;
        gTraceScreenState = 0;
        gColourTarget = nullptr;
        MenuScreenFixture::TearDown();
    }
    SetupRecord setup_{};
    int installed_ = 0;
    uint8_t maxSpeed_ = 0;
};

// The value is a signed byte, so -128 and 127 are the furthest it can go; both ends are held at
// 100 either way and do not wrap.
TEST_F(TraceScreenItems, TriggerLevelWithinPlusMinus100) {
    const struct {
        int8_t in;
        int8_t out;
    } kCases[] = {{-128, -100}, {-101, -100}, {-100, -100}, {-1, -1}, {0, 0}, {100, 100}, {101, 100}, {127, 100}};
    for (const auto& c : kCases) {
        gSetup.DisplayTriggerLevel = c.in;
        OnTriggerLevelItem();
        EXPECT_EQ(gSetup.DisplayTriggerLevel, c.out) << int{c.in};
    }
}

// The byte is unsigned, so one step below 0 arrives as 255. Values above 100 are therefore taken
// as below zero and give 0, while 11 to 100 are too high and give 10.
TEST_F(TraceScreenItems, TriggerPositionWithinTenDivisions) {
    const struct {
        uint8_t in;
        uint8_t out;
    } kCases[] = {{0, 0}, {10, 10}, {11, 10}, {100, 10}, {101, 0}, {255, 0}};
    for (const auto& c : kCases) {
        gSetup.DisplayTriggerPosition = c.in;
        OnTriggerPositionItem();
        EXPECT_EQ(gSetup.DisplayTriggerPosition, c.out) << int{c.in};
    }
}

// Unlike the position, a high value does not wrap to 0: everything tried from 40 upwards ends on
// the last channel, 39.
TEST_F(TraceScreenItems, TriggerChannelBelowTheChannelCount) {
    for (const auto& c : {std::pair<uint8_t, uint8_t>{0, 0}, {39, 39}, {40, 39}, {243, 39}}) {
        gSetup.DisplayTriggerChannel = c.first;
        OnTriggerChannelItem();
        EXPECT_EQ(gSetup.DisplayTriggerChannel, c.second) << int{c.first};
    }
}

// Two limits work together. Values from 31 upwards wrap to 0, and those from 18 to 30 are held at
// the fastest allowed index, 17. The wrap has to be decided first, or 31 would end at 17 as well.
TEST_F(TraceScreenItems, SpeedIndexWrapsAndStaysWithinTheFastest) {
    gMaxChartSpeedIndex = 17;
    const struct {
        uint8_t in;
        uint8_t out;
    } kCases[] = {{31, 0}, {200, 0}, {10, 10}, {17, 17}, {18, 17}, {30, 17}};
    for (const auto& c : kCases) {
        gSpeedEdit = c.in;
        OnSpeedItem();
        EXPECT_EQ(gSpeedEdit, c.out) << int{c.in};
        // The handler also rewrites the item's text, which must hold no dash even when the index
        // it was given was out of range.
        EXPECT_EQ(strchr(gSpeedItemText, '-'), nullptr) << gSpeedItemText;
    }
    gSpeedEdit = 10;
    OnSpeedItem();
    EXPECT_STREQ(gSpeedItemText, "1mm/s");
}

// States 3 and 4 lead to 0, the diagram editor's state 5 leads to 2, and the others tried here
// open state 5. The pending scroll restart is dropped on each of these paths, so it is set again
// before every call.
TEST_F(TraceScreenItems, ReturnByTheTraceScreenState) {
    const struct {
        uint8_t state;
        uint8_t after;
    } kCases[] = {{3, 0}, {4, 0}, {0, 5}, {1, 5}, {2, 5}, {8, 5}, {5, 2}};
    for (const auto& c : kCases) {
        gTraceScreenState = c.state;
        gScrollRestartRequest = 1;
        OnTraceReturnItem();
        EXPECT_EQ(gTraceScreenState, c.after) << int{c.state};
        EXPECT_EQ(gScrollRestartRequest, 0);
    }
    // Leaving the diagram editor puts the remembered display kind back.
    gSetup.DisplayView = 0;
    gDisplayKindMemory = 3;   // numeric + 1
    gTraceScreenState = 5;
    OnTraceReturnItem();
    // The memory holds the kind plus one, so 3 puts back view 2, and the memory then returns to 0
    // so that the value is used once.
    EXPECT_EQ(gSetup.DisplayView, 2);
    EXPECT_EQ(gDisplayKindMemory, 0);
    EXPECT_EQ(gTraceScreenState, 2);
}

TEST_F(TraceScreenItems, ColumnsAndTheirItems) {
    gMenuColumnCount = 2;
    BuildTraceDisplayColumn(1);
    EXPECT_STREQ(Tr(MenuItemAt(1, 0)->label), "F(t)");
    EXPECT_STREQ(Tr(MenuItemAt(1, 5)->label), "Couleur");
    // The handlers called below rebuild the active column, so it has to be the column whose items
    // are being read.
    gMenuCursor->activeColumn = 1;
    MenuItemAt(1, 5)->handler();   // the colour column
    EXPECT_STREQ(Tr(MenuItemAt(1, 1)->label), "R\xE9ticule");
    MenuItemAt(1, 1)->handler();   // the editor on the grid colour
    // The editor works on the setting through this pointer, which TearDown clears again.
    EXPECT_EQ(gColourTarget, &gSetup.GridColour);
    EXPECT_STREQ(Tr(MenuItemAt(1, 0)->label), "Annuler");
    BuildTraceTriggerColumn(0);
    EXPECT_STREQ(Tr(MenuItemAt(0, 0)->label), "Retour");
    EXPECT_EQ(MenuItemAt(0, 2)->value, &gSetup.DisplayTriggerLevel);
}

// Each switch that is on adds rows, so the row numbers below hold only for the switches set here.
// With all of them off, the three items stand in rows 1 to 3.
TEST_F(TraceScreenItems, OptionColumnFollowsItsSwitches) {
    gMenuColumnCount = 1;
    gSetup.ShowBoundary = 0;
    gSetup.NumericDisplay = 0;
    gSetup.NewWindow = 0;
    gSetup.AnalysisMode = 0;
    BuildTraceOptionColumn(0);
    EXPECT_STREQ(Tr(MenuItemAt(0, 1)->label), "Borne");
    EXPECT_STREQ(Tr(MenuItemAt(0, 2)->label), "Affichage");
    EXPECT_STREQ(Tr(MenuItemAt(0, 3)->label), "Calcul math.");
    // The handler rebuilds the column itself, so the new-window item takes row 3, where the math
    // item was.
    MenuItemAt(0, 2)->handler();   // numeric display on: the column grows the new-window item
    EXPECT_EQ(gSetup.NumericDisplay, 1);
    EXPECT_STREQ(Tr(MenuItemAt(0, 3)->label), "Nouvelle");
    // Writing the field directly rebuilds nothing, so the column is built again by hand before its
    // rows are read.
    gSetup.ShowBoundary = 1;
    BuildTraceOptionColumn(0);
    EXPECT_EQ(MenuItemAt(0, 2)->value, &gSetup.BoundaryMultiple);
}

TEST_F(TraceScreenItems, XyStoredAndHeldColumns) {
    gMenuColumnCount = 3;
    BuildTraceXyColumn(0);
    BuildTraceStoredColumn(1);
    BuildTraceHeldColumn(2);
    EXPECT_EQ(MenuItemAt(0, 1)->value, &gSetup.XChannel);
    EXPECT_STREQ(Tr(MenuItemAt(0, 6)->label), "Reset");
    EXPECT_STREQ(Tr(MenuItemAt(1, 1)->label), "Bloc");
    EXPECT_STREQ(Tr(MenuItemAt(1, 4)->label), "Charger");
    EXPECT_STREQ(Tr(MenuItemAt(2, 0)->label), "Relancer");
    // The speed item stores through its handler's limits.
    gMaxChartSpeedIndex = 12;
    // 40 is past the wrap limit, so the result is 0 and not the fastest index, 12.
    gSpeedEdit = 40;
    MenuItemAt(2, 4)->handler();
    EXPECT_EQ(gSpeedEdit, 0);
    gSetup.XChannel = 250;
    MenuItemAt(0, 1)->handler();
    // Channel numbers end at 243, so 250 has to be brought below 244.
    EXPECT_LT(gSetup.XChannel, 244);
    // The columns were built without titles, and the full refresh draws a title for each one.
    for (int column = 0; column < 3; ++column) gMenuColumnTitles[column] = "XY\0XY\0XY\0XY\0XY\0XY\0\x01";
    RefreshMenuScreen();   // every column lays out
    std::string lines;
    for (int n = 1; n <= 12; ++n) lines += Line(n) + "|";
    EXPECT_NE(lines.find("Bloc"), std::string::npos) << lines;
    EXPECT_NE(lines.find("Base de temps"), std::string::npos) << lines;
}

TEST_F(TraceScreenItems, AutoSetAsksFirst) {
    OnAutoSetItem();
    // One message is posted by the handler, which is the question put before anything is set.
    EXPECT_EQ(ErrorPosts(), 1);
}

TEST_F(TraceScreenItems, ChannelOnOffTogglesTheRecordedSet) {
    // Starts from an empty set, so the first call must add the channel and the second must take it
    // out.
    ChannelSetClear(&gSetup.RecordedChannels);
    OnChannelOnOffItem(7);
    EXPECT_EQ(ChannelSetHasBit(gSetup.RecordedChannels, 7), 1);
    OnChannelOnOffItem(7);
    EXPECT_EQ(ChannelSetHasBit(gSetup.RecordedChannels, 7), 0);
    // 244 is the first number past the last channel, 243. The call has only to come back without
    // touching the set's memory.
    OnChannelOnOffItem(244);   // past the channels: nothing
}

// The mode is 1 when the display is switched on and 2 when it is switched off while the new window
// is off. The new-window item also sets it: with the numeric display on, switching the window off
// gives 2 and switching it on gives 1.
TEST_F(TraceScreenItems, NumericDisplayAndNewWindowModes) {
    gSetup.NumericDisplay = 0;
    gSetup.NewWindow = 0;
    OnNumericDisplayItem();
    EXPECT_EQ(gSetup.NumericDisplay, 1);
    EXPECT_EQ(gNumericDisplayMode, 1);
    OnNumericDisplayItem();
    EXPECT_EQ(gNumericDisplayMode, 2) << "off with the new window off";
    gSetup.NumericDisplay = 1;
    gSetup.NewWindow = 1;
    OnNewWindowItem();
    EXPECT_EQ(gSetup.NewWindow, 0);
    EXPECT_EQ(gNumericDisplayMode, 2);
    OnNewWindowItem();
    EXPECT_EQ(gNumericDisplayMode, 1);
}

TEST_F(TraceScreenItems, ZoomCursorOpensTheCursorMenuWithItsCursorsDrawn) {
    BuildTraceHeldColumn(0);
    // This item has two lines of text: its label, and a second one kept in the item's generic
    // pointer, which is why that is cast to a text entry below.
    const MenuItem* item = MenuItemAt(0, 1);
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(Tr(item->label), "Zoom");
    EXPECT_STREQ(Tr(static_cast<TextEntry>(item->second)), "Curseur");
    // A channel other than 0, so that the copy into gCursorChannel shows.
    gActiveChannel = 5;
    // Both overlay flags are cleared first, so that the 1 expected below can only come from the
    // handler.
    gCursorOverlayActive = 0;
    gCursorOverlaySuspended = 0;
    item->handler();
    EXPECT_EQ(gTraceScreenState, kTraceStateCursor);
    EXPECT_EQ(gCursorChannel, 5);
    EXPECT_EQ(gMenuItems[1]->label, kTxtPgCurseurAutres);
    EXPECT_EQ(gCursorOverlayActive, 1);
    EXPECT_EQ(gDrawnCursorCount, 4) << "idle: both pairs drawn";
    OnTraceReturnItem();   // the cursor state returns to the main column
    EXPECT_EQ(gTraceScreenState, kTraceStateMain);
    // These globals are not among those TearDown puts back, so they are reset here.
    gCursorOverlayActive = 0;
    gActiveChannel = 0;
}

TEST_F(TraceScreenItems, OptionColumnOffersXyOnlyInTheStoredView) {
    // Compares label pointers, not strings: an item refers to the very entry of the text table.
    const auto hasXy = [] {
        for (int row = 0; row < kMenuRows; ++row) {
            const MenuItem* item = MenuItemAt(0, row);
            if (item != nullptr && item->label == kTxtTsXy) return true;
        }
        return false;
    };
    gSetup.ShowBoundary = 0;
    gSetup.NumericDisplay = 0;
    gSetup.AnalysisMode = 0;
    BuildTraceOptionColumn(0);
    EXPECT_FALSE(hasXy());
    gMemoryViewOn = 1;
    BuildTraceOptionColumn(0);
    EXPECT_TRUE(hasXy());
    // The XY item takes row 3 and moves the math item down to row 4.
    EXPECT_EQ(MenuItemAt(0, 3)->label, kTxtTsXy);
    EXPECT_EQ(MenuItemAt(0, 4)->label, kTxtTsCalculMath);
    MenuItemAt(0, 3)->handler();
    EXPECT_EQ(gSetup.DisplayView, 1);
    gMemoryViewOn = 0;
}

TEST_F(TraceScreenItems, MathOpensTheReadoutRowEditor) {
    gSetup.AnalysisMode = 0;
    gSetup.ReadoutCount = 0;
    BuildTraceOptionColumn(0);
    // The row is found by its label, because its place depends on the switches. The handler
    // replaces the column while the loop is running, and the later rows are read from the new one.
    for (int row = 0; row < kMenuRows; ++row) {
        const MenuItem* item = MenuItemAt(0, row);
        if (item != nullptr && item->label == kTxtTsCalculMath) item->handler();
    }
    EXPECT_EQ(MenuItemAt(0, 0)->label, kTxtReNumParam);
    EXPECT_EQ(MenuItemAt(0, 5)->label, kTxtReEnlever);
    OnReadoutRemoveItem();   // no row: nothing
    EXPECT_EQ(gSetup.ReadoutCount, 0);
    // Adding a row leaves the editor for the main column, so the editor is built again before the
    // next adds.
    OnReadoutAddItem();      // the first row: back to the main column
    EXPECT_EQ(gSetup.ReadoutCount, 1);
    EXPECT_EQ(MenuItemAt(0, 0)->label, kTxtTsEcran);
    BuildReadoutEditorColumn(0);
    // One row and six more would make seven; the count stops at five and the edited row stays on
    // the last.
    for (int n = 0; n < 6; ++n) OnReadoutAddItem();
    EXPECT_EQ(gSetup.ReadoutCount, 5) << "five rows at most";
    EXPECT_EQ(gReadoutEditRow, 5);
    EXPECT_EQ(MenuItemAt(0, 0)->label, kTxtReNumParam);
}

TEST_F(TraceScreenItems, ReadoutRowsByNumberKindAndRemoval) {
    gSetup.ReadoutCount = 5;
    // Each row's channel equals its index, so a moved row can be recognised by its channel.
    for (int r = 0; r < 5; ++r) gSetup.ReadoutRows[r] = {static_cast<uint8_t>(r), 0};
    BuildReadoutEditorColumn(0);
    // Row numbers count from 1. With five rows, 0 wraps to 5, and 6 and 255 wrap to 1.
    for (const auto& c : {std::pair<uint8_t, uint8_t>{0, 5}, {3, 3}, {6, 1}, {255, 1}}) {
        gReadoutEditRow = c.first;
        OnReadoutRowNumberItem();
        EXPECT_EQ(gReadoutEditRow, c.second) << int{c.first};
    }
    gReadoutEditRow = 2;
    // The expected kinds fit type * 8 + function: 1 * 8 + 3 is 11 and 2 * 8 + 0 is 16. The highest
    // is 18, so type 2 with function 7, which would make 23, ends there too.
    const struct {
        uint8_t function;
        uint8_t type;
        uint8_t kind;
    } kKinds[] = {{3, 1, 11}, {0, 2, 16}, {2, 2, 18}, {7, 2, 18}, {9, 5, 18}};
    for (const auto& k : kKinds) {
        gReadoutEditFunction = k.function;
        gReadoutEditType = k.type;
        OnReadoutKindItem();
        // Edited row 2 is index 1 of the array.
        EXPECT_EQ(gSetup.ReadoutRows[1].MeasurementKind, k.kind) << int{k.function} << " " << int{k.type};
    }
    gReadoutEditChannel = 250;
    OnReadoutChannelItem();
    // The channel is held at the last one and does not wrap.
    EXPECT_EQ(gSetup.ReadoutRows[1].Channel, 243);
    // A kind that no other row has, to follow this row through the removal.
    gSetup.ReadoutRows[1] = {1, 4};
    OnReadoutRemoveItem();   // row 2 goes just past the four left
    EXPECT_EQ(gSetup.ReadoutCount, 4);
    // The rows behind the removed one move up and it is put in the freed place, so 0 1 2 3 4
    // becomes 0 2 3 4 1. The entry past the count keeps its channel and kind.
    const uint8_t kChannels[] = {0, 2, 3, 4, 1};
    for (int r = 0; r < 5; ++r) EXPECT_EQ(gSetup.ReadoutRows[r].Channel, kChannels[r]) << r;
    EXPECT_EQ(gSetup.ReadoutRows[4].MeasurementKind, 4);
    // The shown count is a separate atomic value and must follow the setup's count.
    EXPECT_EQ(gShownReadoutCount.load(), 4);
    gReadoutEditRow = 4;
    for (int n = 0; n < 4; ++n) OnReadoutRemoveItem();
    EXPECT_EQ(gSetup.ReadoutCount, 0);
    // An edited row of 0 stands for no row, which is possible only while the list is empty.
    EXPECT_EQ(gReadoutEditRow, 0);
    EXPECT_EQ(MenuItemAt(0, 0)->label, kTxtTsEcran) << "the last row gone: the main column";
}

}  // namespace
