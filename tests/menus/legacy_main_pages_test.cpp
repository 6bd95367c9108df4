// The drawn screen's main pages: the main column and its alternating screen,
// the channel page from the channel's setup with its moving rows, the
// channel and function on/off page by keys, the trace-screen menu, the
// stored-run replay and the way a touch on the start screen opens the menu.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "acquisition/acquisition_states.h"
#include "acquisition/module_bus.h"
#include "acquisition/run_control.h"
#include "core/channel_set.h"
#include "core/setup_record.h"
#include "core/value_format.h"
#include "display/trace_view.h"
#include "menus/channel_menu_items.h"
#include "menus/legacy_main_pages.h"
#include "menus/legacy_toolbar.h"
#include "menus/menu_dispatch.h"
#include "menus/menu_fixture.h"
#include "menus/trace_screen_items.h"
#include "menus/trigger_channel_items.h"
#include "texts/text_tables.h"

namespace {

// Shared ground for the main-page tests. SetUp copies the whole setup record after the base
// fixture has prepared it, then gives the globals known values; TearDown puts the record and the
// installed count back before the base fixture is taken down. Tests may therefore write to gSetup
// freely.
class LegacyMainPages : public MenuScreenFixture {
protected:
    void SetUp() override {
        MenuScreenFixture::SetUp();
        *setup_ = gSetup;
        installed_ = gInstalledChannels;
        // The on/off page's layout depends on this count: 24 channels fill columns of 11, 11 and
        // 2.
        gInstalledChannels = 24;
        gSetup.AnalysisMode = 0;
        gMemoryViewOn = 0;
        gMenuScreen = 0;
        // Makes the alternation start at a known point: from 0 the first ShowMainMenu gives screen
        // 6, which the start-screen touch test relies on.
        gMainMenuToggle = 0;
        gChannelPageEdit = {};
    }
    void TearDown() override {
        gSetup = *setup_;
        gInstalledChannels = installed_;
        gMemoryViewOn = 0;
        gTraceScreenState = 0;
        gAcquisitionState = kAcqIdle;
        gActiveChannel = 0;
        MenuScreenFixture::TearDown();
    }
    static TextEntry LabelAt(int column, int row) {
        // An empty cell gives nullptr, so a missing item shows up as a failed label comparison and
        // not as a crash.
        const MenuItem* item = MenuItemAt(column, row);
        return item != nullptr ? item->label : nullptr;
    }
    // The key position that stands for a row of the active column.
    static int KeyOfRow(int row) {
        // gSoftKeyRow maps key position to row, so the reverse needs a search; -1 means that no
        // key stands for the row at present.
        for (int p = 0; p < kSoftKeys; ++p) {
            if (gSoftKeyRow[p] == row) return p;
        }
        return -1;
    }
    std::unique_ptr<SetupRecord> setup_ = std::make_unique<SetupRecord>();
    int installed_ = 0;
};

TEST_F(LegacyMainPages, MainMenuAlternatesItsScreenAndListsTheMainItems) {
    ShowMainMenu();
    const uint8_t first = gMenuScreen;
    ShowMainMenu();
    // Screens 1 and 6 may come in either order; both orders add up to 7.
    EXPECT_EQ(first + gMenuScreen, 1 + 6);
    EXPECT_NE(first, gMenuScreen);
    const TextEntry kLabels[] = {kTxtBoutonMode,       kTxtBoutonConfiguration, kTxtVoie,         kTxtBoutonVoies,
                                 kTxtBoutonVisuDirect, kTxtDeclenchement,       kTxtBoutonSortie};
    for (int row = 0; row < 7; ++row) EXPECT_EQ(LabelAt(0, row), kLabels[row]) << row;
    // The seven labels fill rows 0 to 6, so the column must end here.
    EXPECT_EQ(MenuItemAt(0, 7), nullptr);
    EXPECT_EQ(gMenuColumnCount, 1);
    EXPECT_NE(Key(0, 0).find("Mode"), std::string::npos);
    EXPECT_NE(Key(4, 0).find("Visu direct"), std::string::npos);
    EXPECT_NE(Key(6, 0).find("Sortie"), std::string::npos);
    EXPECT_NE(Key(6, 1).find("m\xE9moire"), std::string::npos);
    EXPECT_EQ(gMenuUiState, kMenuUiMenuShown);
}

TEST_F(LegacyMainPages, ATouchOnTheStartScreenOpensTheMainMenu) {
    gMenuUiState = kMenuUiStartScreen;
    gTouchX = 300;
    gTouchY = 200;
    DispatchLegacyTouch(1);
    EXPECT_EQ(gMenuUiState, kMenuUiMenuShown);
    EXPECT_EQ(LabelAt(0, 0), kTxtBoutonMode);
    EXPECT_EQ(gMenuScreen, 6);
}

TEST_F(LegacyMainPages, ChannelPageTakesItsValuesFromTheChannel) {
    gSetup.ChannelType[3] = 2;
    gSetup.thermocouple[3] = 4;
    gSetup.temperatureUnit[3] = 1;
    // One stored number fills two page fields: 5 is read back below as scaling 2 and law 3.
    gSetup.function[3] = 5;   // a law of the list: calculation, entry 3
    gSetup.formatISO[3] = 2;
    gSetup.thickness[3] = 3;
    gSetup.ChannelTraceHeight[3] = 200;
    ShowChannelMenu(3);
    EXPECT_EQ(gMenuScreen, 4);
    EXPECT_EQ(gActiveChannel, 3);
    const ChannelPageEdit& e = gChannelPageEdit;
    EXPECT_EQ(e.inputType, 2);
    EXPECT_EQ(e.thermocouple, 4);
    EXPECT_EQ(e.temperatureUnit, 1);
    EXPECT_EQ(e.scaling, 2);
    EXPECT_EQ(e.law, 3);
    EXPECT_EQ(e.format, 2);
    EXPECT_EQ(e.thickness, 3);
    // The page keeps the trace height in its own unit: the stored 200 comes out as 54.
    EXPECT_EQ(e.millimetres, 54);
    for (int row = 0; row < kChannelPageShownItems; ++row) {
        EXPECT_EQ(MenuItemAt(0, row), kChannelPageItems[row]) << row;
    }
    // The two cells below the shown items hold the arrows that move the list.
    EXPECT_NE(MenuItemAt(0, kChannelPageShownItems), nullptr);
    EXPECT_NE(MenuItemAt(0, kChannelPageShownItems + 1), nullptr);
    // The largest first row that still fills every shown row, so the list cannot be moved past its
    // last item.
    EXPECT_EQ(e.firstRowMax, kChannelPageItemCount - kChannelPageShownItems);
}

TEST_F(LegacyMainPages, ChannelPageArrowsMoveTheShownItemsWithinTheirLimits) {
    ShowChannelMenu(0);
    // The upper arrow raises firstRow and the lower one lowers it, each by one row per call.
    const MenuItem* up = MenuItemAt(0, kChannelPageShownItems);
    const MenuItem* down = MenuItemAt(0, kChannelPageShownItems + 1);
    down->handler();   // already at the first row
    EXPECT_EQ(gChannelPageEdit.firstRow, 0);
    up->handler();
    EXPECT_EQ(gChannelPageEdit.firstRow, 1);
    EXPECT_EQ(MenuItemAt(0, 0), kChannelPageItems[1]);
    // One call per item is more than the list can move, so the last calls run into firstRowMax and
    // must leave it there.
    for (size_t n = 0; n < kChannelPageItemCount; ++n) up->handler();
    EXPECT_EQ(gChannelPageEdit.firstRow, gChannelPageEdit.firstRowMax);
    // At the limit the last shown row holds the last item: (count - shown) + (shown - 1) = count -
    // 1.
    EXPECT_EQ(MenuItemAt(0, kChannelPageShownItems - 1), kChannelPageItems[kChannelPageItemCount - 1]);
    down->handler();
    EXPECT_EQ(MenuItemAt(0, 0), kChannelPageItems[gChannelPageEdit.firstRowMax - 1]);
}

TEST_F(LegacyMainPages, ChannelPageOfAFunctionChannelReadsNoAnalogField) {
    // Thickness is kept for function channels too, so the page must read it at index 230, while
    // the input type stays 0.
    gSetup.thickness[230] = 5;
    ShowChannelMenu(230);
    EXPECT_EQ(gMenuScreen, 4);
    EXPECT_EQ(gChannelPageEdit.thickness, 5);
    EXPECT_EQ(gChannelPageEdit.inputType, 0);
    // Function channels end at 243. The refused call must leave the active channel on the 230
    // opened before.
    ShowChannelMenu(244);   // past the channels: nothing opens
    EXPECT_EQ(gActiveChannel, 230);
}

TEST_F(LegacyMainPages, OnOffPageHasAColumnPerElevenChannelsThenTheFunctions) {
    ShowChannelsOnOffPage();
    // 24 channels in three columns, the 40 function channels in four.
    EXPECT_EQ(gMenuColumnCount, 7);
    // The third column starts at channel 22, so rows 0 and 1 hold channels 22 and 23 and row 2 is
    // empty.
    EXPECT_NE(MenuItemAt(2, 1), nullptr);
    EXPECT_EQ(MenuItemAt(2, 2), nullptr);
    const struct {
        int column;
        int row;
        int channel;
    } kCases[] = {{0, 0, 0}, {1, 3, 14}, {2, 1, 23}, {3, 0, 204}, {6, 6, 243}};
    for (const auto& c : kCases) {
        const MenuItem* item = MenuItemAt(c.column, c.row);
        ASSERT_NE(item, nullptr) << c.channel;
        EXPECT_EQ(ItemType(*item), kItemChannelMember);
        // The item's count carries a channel base raised by 2. For channel 14 in row 3 it is 13,
        // and 3 + 13 - 2 = 14.
        EXPECT_EQ(c.row + item->count - 2, c.channel);
    }
    // The last function column holds the 7 that remain of 40 after three columns of 11.
    EXPECT_EQ(MenuItemAt(6, 7), nullptr);
}

TEST_F(LegacyMainPages, OnOffKeysToggleTheirChannelInTheRecordedSet) {
    ChannelSetClear(&gSetup.RecordedChannels);
    ShowChannelsOnOffPage();
    // Key positions stand for rows of the active column, so the column is set and the screen
    // refreshed before KeyOfRow looks the row up.
    gMenuCursor->activeColumn = 1;
    RefreshMenuScreen();
    const int key = KeyOfRow(3);
    // Stops here on -1, which is no key position to dispatch.
    ASSERT_GE(key, 0);
    DispatchMenuKey(key, 0);
    EXPECT_NE(ChannelSetHasBit(gSetup.RecordedChannels, 14), 0);
    // The key changes the displayed set along with the recorded one.
    EXPECT_EQ(ChannelSetHasBit(gDisplayChannelSet, 14) != 0, true);
    gMenuCursor->activeColumn = 6;
    // The same toggle without a key: the handler takes the channel from the cursor, here column 6,
    // row 6, which is channel 243. Two calls switch it on and off again.
    gMenuCursor->selectedRow[6] = 6;
    OnChannelsOnOffRow();
    EXPECT_NE(ChannelSetHasBit(gSetup.RecordedChannels, 243), 0);
    OnChannelsOnOffRow();
    EXPECT_EQ(ChannelSetHasBit(gSetup.RecordedChannels, 243), 0);
    gMenuCursor->selectedRow[6] = 7;   // an empty row does nothing
    // The whole set is compared byte by byte, so a change to any channel would be noticed, not
    // just one to channel 243.
    const ChannelSet before = gSetup.RecordedChannels;
    OnChannelsOnOffRow();
    EXPECT_EQ(memcmp(&before, &gSetup.RecordedChannels, sizeof before), 0);
}

TEST_F(LegacyMainPages, TraceScreenMenuShowsTheLiveTracesAndTheMainColumn) {
    // Both values start different from what the menu must leave, so the checks below prove that it
    // sets them.
    gDirectViewRequest = 1;
    gTraceScreenState = kTraceStateDiagrams;
    ShowTraceScreenMenu();
    EXPECT_EQ(gDirectViewRequest, 0);
    EXPECT_EQ(gTraceScreenState, kTraceStateMain);
    EXPECT_EQ(gMenuScreen, 11);
    EXPECT_EQ(gMenuUiState, kMenuUiTraceScreen);
    EXPECT_EQ(LabelAt(0, 0), kTxtTsEcran);
    EXPECT_EQ(gMemoryViewOn.load(), 0);
}

TEST_F(LegacyMainPages, ReplayShowsTheStoredRunUnlessOneRuns) {
    // A running acquisition refuses the replay: one error is posted, the memory view stays off and
    // screen 11 is not opened. The same call succeeds once the state is idle.
    gAcquisitionState = kAcqRunning;
    ShowMemoryReplayPage();
    EXPECT_EQ(gMemoryViewOn.load(), 0);
    EXPECT_NE(gMenuScreen, 11);
    EXPECT_EQ(ErrorPosts(), 1);
    gAcquisitionState = kAcqIdle;
    ShowMemoryReplayPage();
    EXPECT_EQ(gMemoryViewOn.load(), 1);
    EXPECT_EQ(gTraceScreenState, kTraceStateBlocks);
    EXPECT_EQ(gMenuScreen, 11);
    EXPECT_EQ(LabelAt(0, 0), kTxtRetour);
    EXPECT_EQ(LabelAt(0, 1), kTxtTsBloc);
}

TEST_F(LegacyMainPages, MainItemsAndToolbarButtonsOpenTheSamePages) {
    ShowMainMenu();
    MenuItemAt(0, 3)->handler();
    EXPECT_EQ(gMenuScreen, 2);
    EXPECT_EQ(gMenuColumnCount, 7);
    // Screen 11 serves both the live trace menu and the replay, so the number alone does not tell
    // them apart; the replay check at the end uses gMemoryViewOn.
    kToolbarButtons[5].item->handler();
    EXPECT_EQ(gMenuScreen, 11);
    ShowMainMenu();
    MenuItemAt(0, 6)->handler();
    EXPECT_EQ(gMemoryViewOn.load(), 1);
}

}  // namespace
