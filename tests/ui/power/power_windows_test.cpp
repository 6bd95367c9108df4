// The item choice, analysis colour, measured-quantity and screen windows.
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "core/channel_set.h"
#include "core/channel_scale.h"
#include "display/ft_page_state.h"
#include "power_analysis/epa_items.h"
#include "tests/ui/power/power_fixture.h"
#include "tests/ui/unclipped.h"
#include "ui/chart/dialogs/wnd_couleur.h"
#include "ui/shell/numeric_keypad.h"

namespace {

// Drives the power-analysis windows as a user would: a test fills the global setup record, opens a
// window, presses grid cells by index, then reads back the record and the cells. The record and
// the gEpa globals are shared state, so a test sets the fields it depends on before it opens the
// window. Tests that edit a measured quantity also start a second thread that runs the queued UI
// actions, and TearDown joins it before the base fixture goes down.
class PowerWindows : public PowerScreens {
protected:
    void SetUp() override {
        PowerScreens::SetUp();
        // Tests add items to this set one at a time, so it has to start empty.
        std::memset(&gSetup.ShownItems, 0, sizeof gSetup.ShownItems);
    }
    void TearDown() override {
        // The loop is joined first, otherwise it could still be running UI actions while the base
        // fixture takes the screens down.
        StopMainLoop();
        PowerScreens::TearDown();
    }
    // The measured-quantity window waits for the main loop to run its apply:
    // a loop of its own stands in for the main processing thread.
    void StartMainLoop() {
        // Set before the thread starts, or the loop could read false on its first check and end at
        // once. Call this once per test: assigning to a std::thread that is still joinable
        // terminates the program.
        running = true;
        loop = std::thread([this] {
            while (running) {
                RunUiActions();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    // Also works when no loop was started: a default-constructed thread is not joinable, so
    // TearDown can call this after any test.
    void StopMainLoop() {
        running = false;
        if (loop.joinable()) loop.join();
    }
    // The descriptor and the edited item are stored before Open, so the window finds them when it
    // loads. A failed ASSERT here returns from this helper only; the calling test carries on.
    void EditItem(int item, uint32_t descriptor) {
        gSetup.ItemDescriptors[item] = descriptor;
        gEpaEditedItem = item;
        Open(kQuantityWindow);
        ASSERT_EQ(TopClass(), "Wnd_ParamEPA");
    }
    std::atomic<bool> running{false};
    std::thread loop;
};

TEST_F(PowerWindows, TheChoiceOffersTheShownItemsInColumns) {
    struct Case {
        std::vector<int> shown;
        int count;
        int logicAt;   // -1: none
        std::vector<std::pair<int, int>> cells;   // row, column of each offered item in order
    };
    // The second case shows the fill order: five items go down column 0, rows 0 to 4, and the
    // sixth starts column 1 at row 0. In the third case item 2 is the logic item, so three items
    // are shown but only two cells are expected.
    const Case kCases[] = {
        {{0, 2, 5}, 6, -1, {{0, 0}, {1, 0}, {2, 0}}},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 10, -1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {{0, 1, 2}, 3, 2, {{0, 0}, {1, 0}}},
    };
    for (const Case& c : kCases) {
        std::memset(&gSetup.ShownItems, 0, sizeof gSetup.ShownItems);
        // All fourteen descriptors are reset, so a logic item left by the previous case cannot
        // hide a choice in this one.
        for (int i = 0; i < 14; ++i) gSetup.ItemDescriptors[i] = MakeEpaItem(kEpaItemFrequency);
        if (c.logicAt >= 0) gSetup.ItemDescriptors[c.logicAt] = MakeEpaItem(kEpaItemLogic);
        for (int i : c.shown) ChannelSetAdd(&gSetup.ShownItems, i);
        gSetup.AnalysisItemCount = static_cast<uint8_t>(c.count);
        gEpaChoice = c.shown[0];
        Open(kItemChoiceWindow);
        ASSERT_EQ(TopClass(), "Wnd_ChoixParam");
        // k counts the offered items met so far. This relies on shown being in ascending order,
        // since j only moves forward.
        size_t k = 0;
        for (int j = 0; j < 14; ++j) {
            // The size check comes first. In the logic case k reaches 2, the number of cells, so
            // item 2 counts as not offered although it is in shown.
            const bool offered = k < c.cells.size() && j == c.shown[k];
            EXPECT_EQ(ChildVisible("grdChoixParam", j, true), offered) << j;
            if (!offered) continue;
            XRPtr<IXRGrid> grid;
            Scope(true)->FindName("grdChoixParam", &grid);
            EXPECT_EQ(GetChildGridRow(grid, j), c.cells[k].first) << j;
            ++k;
        }
        EXPECT_TRUE(Checked("grdChoixParam", c.shown[0], true));
        // The second item is pressed because the first is already the choice; pressing that one
        // would prove nothing.
        Press("grdChoixParam", c.shown[1], true);
        PressNamed("btnChoixParamExit");
        EXPECT_EQ(gEpaChoice, c.shown[1]);
        CloseAllPopups();
        Settle();
    }
}

TEST_F(PowerWindows, AnalysisColoursByNetworkAndI2StoredWithItsBrush) {
    gSetup.NetworkType = 0;
    Open(kEpaColourWindow);
    for (int i = 2; i <= 5; ++i) EXPECT_FALSE(ChildVisible("grdCouleurEPA", i, true)) << i;
    EXPECT_EQ(Text("grdCouleurEPA", 0, true), "Tension");
    CloseAllPopups();
    Settle();
    // The window is opened again because the network type decides which entries it shows; entries
    // 2 to 5 were hidden for type 0.
    gSetup.NetworkType = 2;
    Open(kEpaColourWindow);
    EXPECT_EQ(Text("grdCouleurEPA", 3, true), "Courant I2");
    Press("grdCouleurEPA", 3, true);
    ASSERT_EQ(TopClass(), "Wnd_Couleur");
    // The choice is ARGB, while the record keeps red in the low byte: 0xFF102030 has red 10, green
    // 20 and blue 30, and is stored as 0x302010. The brush keeps the ARGB form, so the two checks
    // below expect different words.
    gColourChoice = 0xFF102030u;
    const uint32_t port = gSetup.ModbusPort;
    PressNamed("btngrdCouleur_51");
    Settle();
    EXPECT_EQ(gSetup.PhaseColours[3], 0x302010u) << "offset 22,924";
    XRColor brush = 0;
    gEpaColourBrushes[3]->GetColor(&brush);
    EXPECT_EQ(brush, 0xFF102030u);
    EXPECT_EQ(gSetup.ModbusPort, port);
}

TEST_F(PowerWindows, QuantityRepairsAndGroupsByKind) {
    StartMainLoop();
    // With four active items the last one is item 3, so item 1 must not offer the logic inputs and
    // item 3 must.
    gSetup.AnalysisItemCount = 4;
    EditItem(1, MakeEpaItem(12));
    EXPECT_EQ(EpaItemKind(gSetup.ItemDescriptors[1]), 0) << "kind 12 is repaired to a voltage";
    EXPECT_TRUE(Checked("grdGrandeurEPA", 0, true));
    EXPECT_FALSE(ChildVisible("grdGrandeurEPA", kEpaItemLogic, true)) << "logic only on the last item";
    // The cells of this grid are numbered by item kind, so a kind constant serves as the cell
    // index.
    Press("grdGrandeurEPA", kEpaItemEnergy, true);
    EXPECT_EQ(EpaItemKind(gSetup.ItemDescriptors[1]), kEpaItemEnergy);
    for (const char* group : {"grdTypeEPATension", "grdTypeEPAPuissance", "grdVoieTension", "grdVoieCourant",
                              "grdHarmoniqueMono", "grdHarmoniqueTri", "grdVoiesSuppl"})
        EXPECT_FALSE(GridVisible(group, true)) << group;
    EXPECT_TRUE(GridVisible("grdCalibreEPA", true));
    CloseAllPopups();
    Settle();
    EditItem(3, MakeEpaItem(kEpaItemVoltage));
    EXPECT_TRUE(ChildVisible("grdGrandeurEPA", kEpaItemLogic, true)) << "the last item may be the logic inputs";
}

TEST_F(PowerWindows, HarmonicRankStopsAtTwoAndFifty) {
    StartMainLoop();
    gSetup.NetworkType = 0;
    gSetup.AnalysisItemCount = 4;
    // The last two arguments are the rank, 3, and the input, 1. The first press lowers the rank to
    // 2 and the next two must leave it there.
    EditItem(0, MakeEpaItem(kEpaItemHarmonic, 0, 0, 0, 3, 1));
    for (int i = 0; i < 3; ++i) Press("grdHarmoniqueMono", 3, true);
    EXPECT_EQ(EpaItemRank(gSetup.ItemDescriptors[0]), 2);
    EXPECT_EQ(Text("grdHarmoniqueMono", 2, true), "Harmonique 2");
    // Written under the open window without reopening it, so the presses must start from the
    // stored descriptor: 49 goes to 50, then stays.
    gSetup.ItemDescriptors[0] = MakeEpaItem(kEpaItemHarmonic, 0, 0, 0, 49, 1);
    for (int i = 0; i < 3; ++i) Press("grdHarmoniqueMono", 4, true);
    EXPECT_EQ(EpaItemRank(gSetup.ItemDescriptors[0]), 50);
    EXPECT_EQ(EpaItemSource(gSetup.ItemDescriptors[0]), 1) << "the input is kept";
}

TEST_F(PowerWindows, RangeEntriesAreClampedFractions) {
    StartMainLoop();
    gSetup.AnalysisItemCount = 4;
    gSetup.ItemWindowLow[0] = 1000;
    gSetup.ItemWindowHigh[0] = 5000;
    EditItem(0, MakeEpaItem(kEpaItemFrequency));
    // The scale is set after the window has opened and again after each entry, so a typed value is
    // measured against 0 to 100 whatever opening or applying left there.
    gEpaItemBottom[0] = 0;
    gEpaItemTop[0] = 100;
    const struct {
        int button;
        const char* typed;
        bool negative;
        // Fractions run from 0 to 10,000 over the scale, so 60 is 6000, which is above the maximum
        // of 5000 and becomes 4999. The cases build on each other: the low bound of 4999 from the
        // second is the minimum that the fourth meets when 10, or 1000, becomes 5000.
        float low, high;
    } kCases[] = {
        {0, "5", true, 0, 5000},        // below the bottom: fraction 0
        {0, "60", false, 4999, 5000},   // at or above the maximum: maximum - 1
        {1, "200", false, 4999, 10000}, // above the top: 10,000
        {1, "10", false, 4999, 5000},   // at or below the minimum: minimum + 1
    };
    for (const auto& c : kCases) {
        Press("grdCalibreEPA", c.button, true);
        ASSERT_EQ(TopClass(), "Wnd_Num") << c.typed;
        if (c.negative) {
            KeypadEnter(std::string("-") + c.typed);
        } else {
            KeypadEnter(c.typed);
        }
        gEpaItemBottom[0] = 0;
        gEpaItemTop[0] = 100;
        EXPECT_FLOAT_EQ(gSetup.ItemWindowLow[0], c.low) << c.typed;
        EXPECT_FLOAT_EQ(gSetup.ItemWindowHigh[0], c.high) << c.typed;
    }
    // An empty span gives an infinite fraction: the same clamps hold.
    gSetup.ItemWindowLow[0] = 1000;
    gSetup.ItemWindowHigh[0] = 5000;
    // With bottom and top both 50, typing 60 divides +10 by zero and gives plus infinity, held to
    // 4999. Typing 10 divides -40 by zero and gives minus infinity, held to 5000.
    gEpaItemBottom[0] = gEpaItemTop[0] = 50;
    Press("grdCalibreEPA", 0, true);
    KeypadEnter("60");
    EXPECT_FLOAT_EQ(gSetup.ItemWindowLow[0], 4999);
    gEpaItemBottom[0] = gEpaItemTop[0] = 50;
    Press("grdCalibreEPA", 1, true);
    KeypadEnter("10");
    EXPECT_FLOAT_EQ(gSetup.ItemWindowHigh[0], 5000) << "minimum + 1";
}

TEST_F(PowerWindows, AnotherChannelTakesItsDisplayWindowAsFractions) {
    StartMainLoop();
    gSetup.NetworkType = 0;
    gSetup.AnalysisItemCount = 4;
    gScaleBottom[3] = -10;
    gScaleTop[3] = 10;
    // The expected window is 0 to 4 V, which is a span of 4 centred on 2. On a scale of -10 to 10
    // these ends are 10/20 and 14/20, or 5000 and 7000 in ten-thousandths.
    gSetup.zeroPosition[3] = 2;
    gSetup.range[3] = 4;
    EditItem(0, MakeEpaItem(kEpaItemChannel, 0, 0, 3));
    gScaleBottom[3] = -10;
    gScaleTop[3] = 10;
    Press("grdVoiesSuppl", 1, true);
    EXPECT_EQ(EpaItemChannel(gSetup.ItemDescriptors[0]), 3) << "A4 is channel 3";
    EXPECT_NEAR(gSetup.ItemWindowLow[0], 5000, 1) << "0 V of -10..10 V";
    EXPECT_NEAR(gSetup.ItemWindowHigh[0], 7000, 1) << "4 V of -10..10 V";
    EXPECT_TRUE(ChildVisible("grdCalibreEPA", 2, true));
    EXPECT_FALSE(ChildVisible("grdCalibreEPA", 0, true));
}

TEST_F(PowerWindows, ScreenWindowBandsHarmonicModesAndFullScreen) {
    gSetup.NetworkType = 2;
    gSetup.ViewOptions[1] = 1;
    gSetup.ViewOptions[0] = 1;
    std::memset(&gSetup.AnalysisInputs, 0, sizeof gSetup.AnalysisInputs);
    ChannelSetAdd(&gSetup.AnalysisInputs, 0);
    ChannelSetAdd(&gSetup.AnalysisInputs, 1);
    // Three bands are stored with two inputs shown, so opening the window has to lower the count
    // to 2.
    gSetup.AnalysisLayout.BandCount = 3;
    Open(kEpaScreenConfigWindow);
    ASSERT_EQ(TopClass(), "Wnd_ConfEcranEPA");
    EXPECT_EQ(gSetup.AnalysisLayout.BandCount, 2) << "lowered to the shown inputs";
    Press("grdScopeEPA", 7, true);
    EXPECT_EQ(gSetup.AnalysisLayout.BandCount, 2) << "no more bands than inputs";
    Press("grdScopeEPA", 1, true);
    Press("grdScopeEPA", 2, true);
    EXPECT_EQ(gSetup.AnalysisLayout.BandCount, 1);
    EXPECT_EQ(Text("grdScopeEPA", 5, true), "1 écran");
    Press("grdHarmoniqueEPA", 5, true);
    EXPECT_EQ(gSetup.HarmonicSource, 3);
    EXPECT_EQ(gSetup.HarmonicInput, 1);
    // The flags are weighted 1, 2, 4 and 8, so one sum checks all four: 2 means that channel 1
    // alone is shown.
    EXPECT_EQ(gHarmonicChannelShown[0] + gHarmonicChannelShown[1] * 2 + gHarmonicChannelShown[2] * 4 +
                  gHarmonicChannelShown[3] * 8, 2);
    Press("grdScopeEPA", 0, true);
    EXPECT_EQ(gSetup.ViewOptions[1], 0);
    for (int c = 1; c <= 7; ++c) EXPECT_FALSE(ChildVisible("grdScopeEPA", c, true)) << c;
    EXPECT_FALSE(Checked("grdEcranPleinEPA", 0, true));
    Press("grdEcranPleinEPA", 0, true);
    EXPECT_EQ(gFullScreen, 1);
    // This global outlives the window, so it is put back by hand for what follows.
    gFullScreen = 0;
    CloseAllPopups();
    Settle();
    gSetup.NetworkType = 0;
    gSetup.ViewOptions[1] = 1;
    Open(kEpaScreenConfigWindow);
    EXPECT_EQ(Text("grdScopeEPA", 1, true), "U");
    EXPECT_FALSE(ChildVisible("grdScopeEPA", 3, true));
    EXPECT_FALSE(ChildVisible("grdHarmoniqueEPA", 4, true));
    EXPECT_TRUE(ChildVisible("grdHarmoniqueEPA", 3, true));
}

TEST_F(PowerWindows, NothingIsClippedInAnyLanguage) {
    StartMainLoop();
    gSetup.NetworkType = 2;
    gSetup.AnalysisItemCount = 14;
    gSetup.ViewOptions[0] = gSetup.ViewOptions[1] = 1;
    for (int i = 0; i < 14; ++i) ChannelSetAdd(&gSetup.ShownItems, i);
    for (uint8_t language = 0; language < 6; ++language) {
        gSavedState.Language = language;
        for (int window : {kItemChoiceWindow, kEpaColourWindow, kEpaScreenConfigWindow, kQuantityWindow}) {
            gEpaEditedItem = 13;
            // Set again for each window, so that a change made by one window does not alter the
            // texts measured in the next. Item 13 is the last of fourteen.
            gSetup.ItemDescriptors[13] = MakeEpaItem(kEpaItemVoltage, kEpaQuantityDistortion, 1);
            Open(window);
            ExpectNothingClipped("window " + std::to_string(window) + " language " + std::to_string(language));
            Paint("window" + std::to_string(window) + "_" + std::to_string(language));
            CloseAllPopups();
            Settle();
        }
    }
}

}  // namespace
