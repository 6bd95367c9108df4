// The drawn analysis pages: the item page's window from physical bounds (an
// empty range keeps the window), its clamps, the item count and the stored
// descriptor, the set-up handlers' clamps, the input page and the channels
// screen on the menu engine.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "acquisition/module_bus.h"
#include "core/channel_set.h"
#include "core/setup_record.h"
#include "menus/legacy_toolbar.h"
#include "menus/menu_fixture.h"
#include "core/setting_actions.h"
#include "power_analysis/epa_items.h"
#include "menus/epa_menu_pages.h"
#include "power_analysis/epa_setup.h"
#include "texts/text_tables.h"

namespace {

// Drives the analysis pages through the global setup record and the menu entries, and checks how
// values are limited before they are kept. Window bounds come in as physical values and are stored
// as 0 to 10000 parts of the span between the item's bottom and top. Tests write the record and
// call the handler that brings it into range, or show a page and run the entry at a column and
// row. The fixture saves the record, the installed channel count and the item arrays, and puts
// them back afterwards, since the pages write straight into them.
void RunMenuItemAt(int column, int row) {
    const MenuItem* item = MenuItemAt(column, row);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->handler, nullptr);
    item->handler();
}

class EpaMenuPages : public MenuScreenFixture {
protected:
    void SetUp() override {
        MenuScreenFixture::SetUp();
        *setup_ = gSetup;
        // Saved after the base set-up, so the tear-down returns to the state that set-up left.
        installed_ = gInstalledChannels;
        for (int i = 0; i < kAnalysisItemSlots; ++i) {
            items_[i] = gEpaItems[i];
            bottom_[i] = gEpaItemBottom[i];
            top_[i] = gEpaItemTop[i];
        }
        gSetup.AnalysisMode = 1;
        // The first field is the item slot, so zeroing it selects slot 0, whose range and window
        // are set next.
        gEpaItemFields = {};
        // A span of 400 makes one physical unit worth 25 stored parts.
        gEpaItemBottom[0] = -100.0f;
        gEpaItemTop[0] = 300.0f;
        gSetup.ItemWindowLow[0] = 0.0f;
        gSetup.ItemWindowHigh[0] = 10000.0f;
    }
    void TearDown() override {
        gSetup = *setup_;
        gInstalledChannels = installed_;
        for (int i = 0; i < kAnalysisItemSlots; ++i) {
            gEpaItems[i] = items_[i];
            gEpaItemBottom[i] = bottom_[i];
            gEpaItemTop[i] = top_[i];
        }
        // ShowEpaChannelsScreen sets this to 1, and it must not carry over into another test.
        gToolbarActive = 0;
        MenuScreenFixture::TearDown();
    }
    std::unique_ptr<SetupRecord> setup_ = std::make_unique<SetupRecord>();
    int installed_ = 0;
    uint32_t items_[kAnalysisItemSlots] = {};
    float bottom_[kAnalysisItemSlots] = {};
    float top_[kAnalysisItemSlots] = {};
};

TEST_F(EpaMenuPages, WindowBoundsBecomeFractionsWithinEachOther) {
    SetEpaWindowLow(0.0f);   // (0 + 100) x 10000 / 400
    EXPECT_FLOAT_EQ(gSetup.ItemWindowLow[0], 2500.0f);
    // (200 + 100) x 10000 / 400 = 7500.
    SetEpaWindowHigh(200.0f);
    EXPECT_FLOAT_EQ(gSetup.ItemWindowHigh[0], 7500.0f);
    SetEpaWindowLow(-500.0f);   // below the range: 0
    EXPECT_FLOAT_EQ(gSetup.ItemWindowLow[0], 0.0f);
    // 250 would be 8750, past the high bound of 7500. The test asks for strict order and leaves
    // the size of the gap open.
    SetEpaWindowLow(250.0f);    // above the high bound: kept below it
    EXPECT_LT(gSetup.ItemWindowLow[0], gSetup.ItemWindowHigh[0]);
    SetEpaWindowHigh(1000.0f);  // above the range: 10000
    EXPECT_FLOAT_EQ(gSetup.ItemWindowHigh[0], 10000.0f);
    // Puts the low bound at 5000, so that -50, which would be 1250, falls below it.
    SetEpaWindowLow(100.0f);
    SetEpaWindowHigh(-50.0f);   // below the low bound: kept above it
    EXPECT_GT(gSetup.ItemWindowHigh[0], gSetup.ItemWindowLow[0]);
    ResetEpaWindow();
    EXPECT_FLOAT_EQ(gSetup.ItemWindowLow[0], 0.0f);
    EXPECT_FLOAT_EQ(gSetup.ItemWindowHigh[0], 10000.0f);
}

TEST_F(EpaMenuPages, ABoundOnAnEmptyRangeKeepsTheWindow) {
    // Equal bottom and top give a span of zero, which the conversion to parts would have to divide
    // by.
    gEpaItemBottom[0] = 5.0f;
    gEpaItemTop[0] = 5.0f;
    // Values other than 0 and 10000 tell a kept window from one that was reset.
    gSetup.ItemWindowLow[0] = 1200.0f;
    gSetup.ItemWindowHigh[0] = 8800.0f;
    SetEpaWindowLow(2.0f);
    SetEpaWindowHigh(9.0f);
    EXPECT_FLOAT_EQ(gSetup.ItemWindowLow[0], 1200.0f);
    EXPECT_FLOAT_EQ(gSetup.ItemWindowHigh[0], 8800.0f);
    EXPECT_TRUE(std::isfinite(gSetup.ItemWindowLow[0]));
    // The range is valid again, so the not-a-number input alone must be the reason for keeping the
    // window. Such a value fails every ordered comparison, so limits made of plain comparisons can
    // let it through.
    gEpaItemTop[0] = 10.0f;
    SetEpaWindowLow(std::nanf(""));   // not a number: the window stays too
    EXPECT_FLOAT_EQ(gSetup.ItemWindowLow[0], 1200.0f);
}

TEST_F(EpaMenuPages, SetupHandlersClampTheirFields) {
    // The first eight values go into the record and the last eight are expected after the handler,
    // in the same field order.
    struct Case {
        uint8_t frequency, periods, unit;
        float voltage, current, vt, primary, secondary;
        uint8_t frequencyOut, periodsOut, unitOut;
        float voltageOut, currentOut, vtOut, primaryOut, secondaryOut;
    };
    // The first two rows push fields past their limits: frequency 10 to 100, periods 1 to 5, unit
    // at most 3, voltage at least 1, current at most 1000, the VT ratio 1 to 10000, and the CT
    // values 1 to 5000. The third row holds values already allowed, several exactly on a limit,
    // which must come through unchanged.
    const Case cases[] = {
        {5, 0, 7, 0.0f, 2000.0f, 0.5f, 0.0f, 9000.0f, 10, 1, 3, 1.0f, 1000.0f, 1.0f, 1.0f, 5000.0f},
        {120, 9, 2, 230.0f, 5.0f, 20000.0f, 6000.0f, 5.0f, 100, 5, 2, 230.0f, 5.0f, 10000.0f, 5000.0f, 5.0f},
        {50, 2, 0, 1000.0f, 1.0f, 1.0f, 5000.0f, 1.0f, 50, 2, 0, 1000.0f, 1.0f, 1.0f, 5000.0f, 1.0f},
    };
    for (const Case& c : cases) {
        gSetup.NominalFrequency = c.frequency;
        gSetup.PeriodsPerWindow = c.periods;
        gSetup.NominalCurrentUnit[0] = c.unit;
        gSetup.NominalVoltage[0] = c.voltage;
        gSetup.NominalCurrent[0] = c.current;
        gSetup.VtRatio[0] = c.vt;
        gSetup.CtPrimary[0] = c.primary;
        gSetup.CtSecondary[0] = c.secondary;
        OnEpaSetupEdited();
        EXPECT_EQ(gSetup.NominalFrequency, c.frequencyOut);
        EXPECT_EQ(gSetup.PeriodsPerWindow, c.periodsOut);
        EXPECT_EQ(gSetup.NominalCurrentUnit[0], c.unitOut);
        EXPECT_FLOAT_EQ(gSetup.NominalVoltage[0], c.voltageOut);
        EXPECT_FLOAT_EQ(gSetup.NominalCurrent[0], c.currentOut);
        EXPECT_FLOAT_EQ(gSetup.VtRatio[0], c.vtOut);
        EXPECT_FLOAT_EQ(gSetup.CtPrimary[0], c.primaryOut);
        EXPECT_FLOAT_EQ(gSetup.CtSecondary[0], c.secondaryOut);
    }
    gSetup.HarmonicExportOn = 0;
    ToggleHarmonicExport();
    EXPECT_EQ(gSetup.HarmonicExportOn, 1);
    ToggleHarmonicExport();
    EXPECT_EQ(gSetup.HarmonicExportOn, 0);
}

TEST_F(EpaMenuPages, ItemCountStaysWithinOneToFourteen) {
    // The first pair spells out its type because the list's element type cannot be deduced from
    // bare braces. The count in the record and the working gEpaItemCount must agree after the
    // handler.
    for (const auto& c : {std::pair<uint8_t, uint8_t>{0, 1}, {14, 14}, {15, 14}, {200, 14}, {6, 6}}) {
        gSetup.AnalysisItemCount = c.first;
        OnEpaItemCountEdited();
        EXPECT_EQ(gSetup.AnalysisItemCount, c.second);
        EXPECT_EQ(gEpaItemCount, c.second);
    }
}

TEST_F(EpaMenuPages, StoredFieldsBecomeTheValidatedDescriptor) {
    gSetup.NetworkType = 2;
    // The leading 3 is the slot, so the descriptor lands in entry 3 of both the record and
    // gEpaItems.
    gEpaItemFields = {3, kEpaItemVoltage, kEpaQuantityRms, 1, 0, 0, 0};
    StoreEpaItemFields();
    EXPECT_EQ(EpaItemKind(gSetup.ItemDescriptors[3]), kEpaItemVoltage);
    EXPECT_EQ(EpaItemPhase(gSetup.ItemDescriptors[3]), 1);
    EXPECT_EQ(gSetup.ItemDescriptors[3], gEpaItems[3]);
    // The page reads the stored item back into its fields.
    EXPECT_EQ(gEpaItemFields.phase, 1);
    EXPECT_STREQ(gEpaPhaseTexts[3], "Total");
}

TEST_F(EpaMenuPages, InputKeysToggleInstalledChannelsOnly) {
    // Channels 0 to 3 are installed and take the rows of the same number, so row 3 is filled and
    // row 4 is empty.
    gInstalledChannels = 4;
    ChannelSetClear(&gSetup.AnalysisInputs);
    ShowEpaInputPage();
    ASSERT_NE(MenuItemAt(0, 3), nullptr);
    EXPECT_EQ(MenuItemAt(0, 4), nullptr);
    EXPECT_EQ(MenuItemAt(0, 10)->label, kTxtPgValidationVoies);
    // The first press adds channel 2 and the second takes it out again, which works because the
    // set was cleared above.
    RunMenuItemAt(0, 2);
    EXPECT_EQ(ChannelSetHasBit(gSetup.AnalysisInputs, 2), 1);
    RunMenuItemAt(0, 2);
    EXPECT_EQ(ChannelSetHasBit(gSetup.AnalysisInputs, 2), 0);
    // Calls the toggle directly, as the page has no key for this channel. The refusal shows as -1
    // and leaves the set alone.
    EXPECT_EQ(ToggleEpaInputChannel(4), -1);   // not installed
    EXPECT_EQ(ChannelSetHasBit(gSetup.AnalysisInputs, 4), 0);
}

TEST_F(EpaMenuPages, ChannelsScreenOnTheMenuEngine) {
    gInstalledChannels = 6;
    ShowEpaChannelsScreen();
    EXPECT_EQ(gMenuScreen, 16);
    EXPECT_EQ(gToolbarActive, 1);
    EXPECT_EQ(gMenuUiState, kMenuUiMenuShown);
    EXPECT_EQ(MenuItemAt(0, 10)->label, kTxtPgValidationVoies);
    // The trigger page in analysis mode carries the item columns.
    gMenuScreen = 8;
    // The old count is also the index of the column that CompleteMenuPage appends, so it finds the
    // new title below.
    const uint8_t before = gMenuColumnCount;
    CompleteMenuPage();
    EXPECT_EQ(gMenuColumnCount, before + 1);
    EXPECT_EQ(gMenuColumnTitles[before], kTxtPgVoiesReseau);
}

}  // namespace
