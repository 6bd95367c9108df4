// The analysis recording page (15): the file block and the item table,
// whose moves carry descriptors, bounds and colours and never write the
// word the Modbus port shares with item 0's colour.
#include <cstring>

#include "core/channel_set.h"
#include "power_analysis/epa_items.h"
#include "tests/ui/power/power_fixture.h"
#include "tests/ui/unclipped.h"
#include "ui/chart/dialogs/wnd_couleur.h"
#include "ui/files/wnd_fichier.h"
#include "ui/shell/numeric_keypad.h"

namespace {

// Checks the analysis recording page at two levels: the functions that move an item are called
// directly, and the page itself is shown and pressed. The fixture gives each of the fourteen items
// its own bounds and colour, so a test can tell which item ended up at which place. The port is
// set to this known value and compared again after moves and colour changes. The remaining tests
// cover the file size, the period steps, the folder and prefix, and the fit of the texts.
constexpr uint32_t kPort = 502;

class RecordingPage : public PowerScreens {
protected:
    void SetUp() override {
        PowerScreens::SetUp();
        // Fourteen distinct items, each with its own bounds and colour.
        for (int i = 0; i < 14; ++i) {
            // The remainders by 7 and by 4 repeat together only after 28 items, so the fourteen
            // descriptors all differ.
            gSetup.ItemDescriptors[i] = MakeEpaItem(kEpaItemVoltage, i % 7, i % 4);
            gSetup.ItemWindowLow[i] = static_cast<float>(i);
            gSetup.ItemWindowHigh[i] = 9000.0f + i;
            // The colour of item i is kept at index i - 1, so item 3 is 0x030303 at index 2. Item
            // 0 has no entry in this array; its colour is read from brush 0.
            if (i > 0) gSetup.AnalysisItemColour[i - 1] = 0x010101u * static_cast<uint32_t>(i);
        }
        gSetup.ModbusPort = kPort;
        // Green is unlike the greys of the other items, so item 0's colour can be followed through
        // a move.
        SetBrushColor(0x00AA00u, gEpaItemBrushes[0].Get());
    }
    // Descriptor tags: the quantity and phase fields tell the items apart.
    static int Tag(int place) { return static_cast<int>(gSetup.ItemWindowLow[place]); }
};

TEST_F(RecordingPage, ItemMovesCarryDescriptorBoundsAndColoursAndLeaveThePortAlone) {
    struct Move {
        int count;
        int row;
        bool tick;
        int newCount;
        // The item expected at each place, named by the place it held before the move.
        int expectedTags[14];
    };
    const Move kMoves[] = {
        // Ticking item 10 with four active makes it the fifth.
        {4, 10, true, 5, {0, 1, 2, 3, 10, 4, 5, 6, 7, 8, 9, 11, 12, 13}},
        // Unticking item 1 of five moves items 2..13 up and it to place 13.
        {5, 1, false, 4, {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1}},
        // Unticking the last active item moves nothing.
        {5, 4, false, 4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
        // Ticking with none active: item 3 reaches place 0.
        {0, 3, true, 1, {3, 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
        // Unticking place 0 sends it to place 13.
        {3, 0, false, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0}},
    };
    for (const Move& m : kMoves) {
        // A move reorders the items, so each case rebuilds the starting order.
        SetUp();
        gSetup.AnalysisItemCount = static_cast<uint8_t>(m.count);
        uint32_t colours[14];
        // Colours and descriptors are copied before the move, because the checks compare each
        // place with what its item had at its old place.
        for (int p = 0; p < 14; ++p) colours[p] = EpaItemColourWord(p);
        uint32_t descriptors[14];
        for (int p = 0; p < 14; ++p) descriptors[p] = gSetup.ItemDescriptors[p];
        {
            // The move runs with the data mutex held, and the inner block releases it before the
            // checks.
            OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
            if (m.tick) ActivateEpaItem(m.row); else DeactivateEpaItem(m.row);
        }
        EXPECT_EQ(gSetup.AnalysisItemCount, m.newCount) << m.row;
        for (int p = 0; p < 14; ++p) {
            // In the first case place 4 expects 10, so it must hold the descriptor, high bound
            // 9010 and colour that place 10 had.
            const int from = m.expectedTags[p];
            EXPECT_EQ(Tag(p), from) << "row " << m.row << " place " << p;
            EXPECT_EQ(gSetup.ItemDescriptors[p], descriptors[from]) << p;
            EXPECT_FLOAT_EQ(gSetup.ItemWindowHigh[p], 9000.0f + from) << p;
            EXPECT_EQ(EpaItemColourWord(p), colours[from]) << "row " << m.row << " place " << p;
        }
        EXPECT_EQ(gSetup.ModbusPort, kPort) << "row " << m.row;
    }
}

TEST_F(RecordingPage, ATickOnThePageMovesTheItemAndStoresIt) {
    gSetup.AnalysisItemCount = 4;
    Show(kAnalysisRecordingPage);
    ASSERT_TRUE(Scope(false));
    // Cells are numbered row times 5 plus column, so this is the tick box, column 4, of item 10.
    Press("grdParamEPA", 5 * 10 + 4);
    EXPECT_EQ(gSetup.AnalysisItemCount, 5);
    // 9010 is the high bound SetUp gave to item 10, which shows that the item itself moved to
    // place 4 and not just the tick.
    EXPECT_FLOAT_EQ(gSetup.ItemWindowHigh[4], 9010.0f);
    EXPECT_TRUE(Checked("grdParamEPA", 5 * 4 + 4));
    EXPECT_FALSE(Checked("grdParamEPA", 5 * 5 + 4));
    EXPECT_EQ(gSetup.ModbusPort, kPort);
}

TEST_F(RecordingPage, OneLogicItemStaysActiveAndLast) {
    // Two of the five active items are logic items. One is dropped, which leaves four active, and
    // the other must stand at place 3.
    gSetup.AnalysisItemCount = 5;
    gSetup.ItemDescriptors[1] = MakeEpaItem(kEpaItemLogic);
    gSetup.ItemDescriptors[3] = MakeEpaItem(kEpaItemLogic);
    Show(kAnalysisRecordingPage);
    EXPECT_EQ(gSetup.AnalysisItemCount, 4) << "the second logic item is dropped";
    EXPECT_EQ(EpaItemKind(gSetup.ItemDescriptors[3]), kEpaItemLogic) << "the logic item is last";
    EXPECT_EQ(Text("grdParamEPA", 5 * 3 + 2), "-");
    EXPECT_EQ(Text("grdParamEPA", 5 * 3 + 3), "-");
    EXPECT_EQ(gSetup.ModbusPort, kPort);
}

TEST_F(RecordingPage, ItemZerosColourRecoloursItsBrushOnly) {
    gSetup.AnalysisItemCount = 3;
    Show(kAnalysisRecordingPage);
    // Cell 97 opens the colour of item 0 and cell 98, pressed below, that of item 1.
    Press("grdParamEPA", 97);
    ASSERT_EQ(TopClass(), "Wnd_Couleur");
    gColourChoice = 0xFF123456u;
    PressNamed("btngrdCouleur_51");
    Settle();
    EXPECT_EQ(gSetup.ModbusPort, kPort);
    // The choice 0xFF123456 comes back with red in the low byte: 12, 34, 56 becomes 0x563412.
    EXPECT_EQ(EpaItemColourWord(0), 0x563412u) << "shown in brush 0";
    Press("grdParamEPA", 98);
    gColourChoice = 0xFF0000FFu;
    PressNamed("btngrdCouleur_51");
    Settle();
    EXPECT_EQ(gSetup.AnalysisItemColour[0], 0xFF0000u) << "item 1's colour is stored, red in its low byte";
}

TEST_F(RecordingPage, FileSizesAndPeriodStepsAreStoredAsShown) {
    const struct {
        const char* typed;
        float mantissa;
        uint8_t unit, largest;
    } kCases[] = {{"500", 1.0f, 0, 0}, {"2500000", 2.5f, 1, 0}, {"1000000000", 1000.0f, 1, 1}};
    Show(kAnalysisRecordingPage);
    for (const auto& c : kCases) {
        Press("grdFichierEPA", 3);
        ASSERT_EQ(TopClass(), "Wnd_Num");
        // Cleared before typing, so the result does not depend on the mode the keypad opened with.
        gNumericEntry.kiloMegaMode = 0;
        KeypadEnter(c.typed);
        EXPECT_FLOAT_EQ(gSetup.FileSizeLimit, c.mantissa) << c.typed;
        EXPECT_EQ(gSetup.FileSizeUnit, c.unit) << c.typed;
        EXPECT_EQ(gSetup.FileSizeMode, c.largest) << c.typed;
    }
    EXPECT_TRUE(Checked("grdFichierEPA", 7));
    // Index 19 is the shortest period on this page and 38 the longest. Cell 5 steps down and cell
    // 6 steps up, and each must stop at its end.
    gSetup.SamplingSpeedIndex = 19;
    Show(kAnalysisRecordingPage);
    EXPECT_EQ(Text("grdFichierEPA", 4), "1 ms (1kHz)");
    Press("grdFichierEPA", 5);
    EXPECT_EQ(gSetup.SamplingSpeedIndex, 19u) << "no shorter step";
    Press("grdFichierEPA", 6);
    EXPECT_EQ(gSetup.SamplingSpeedIndex, 20u);
    gSetup.SamplingSpeedIndex = 38;
    Show(kAnalysisRecordingPage);
    Press("grdFichierEPA", 6);
    EXPECT_EQ(gSetup.SamplingSpeedIndex, 38u);
    gSetup.SamplingSpeedIndex = 3;
    Show(kAnalysisRecordingPage);
    EXPECT_EQ(gSetup.SamplingSpeedIndex, 19u) << "raised to 1 ms at load";
}

TEST_F(RecordingPage, NothingIsClippedInAnyLanguage) {
    gSetup.AnalysisItemCount = 14;
    gSetup.NetworkType = 2;
    gSetup.ItemDescriptors[2] = MakeEpaItem(kEpaItemVoltage, kEpaQuantityDistortion, 1);
    // Rank 50 gives the harmonic text two digits.
    gSetup.ItemDescriptors[9] = MakeEpaItem(kEpaItemHarmonic, 0, 0, 0, 50, 3);
    for (uint8_t language = 0; language < 6; ++language) {
        gSavedState.Language = language;
        Show(kAnalysisRecordingPage);
        ExpectNothingClipped("page 15 language " + std::to_string(language), "Status");
        Paint("page15_" + std::to_string(language));
    }
}

TEST_F(RecordingPage, AChosenFileGivesFolderAndPrefixAndAnEmptyPathStoresNothing) {
    Show(kAnalysisRecordingPage);
    // The lengths include the terminating zero: 6 + 1 for the prefix and 9 + 1 for the folder.
    std::memcpy(gSetup.RecordFilePrefix, "Ancien", 7);
    std::memcpy(gSetup.RecordFolder, "\\Dossier\\", 10);
    // Copied after the page has loaded, so that anything loading changes in the record is not
    // taken for an effect of the empty path.
    const SetupRecord before = gSetup;
    Press("grdFichierEPA", 1);
    ASSERT_EQ(TopClass(), "Wnd_Fichier");
    // The path is set before the popup closes, because the page takes it up on closing. Both
    // closings give the same answer, so the path alone makes the difference.
    gFileManagerPath = u"";
    ClosePopup(1);
    Settle();
    EXPECT_EQ(std::memcmp(&before, &gSetup, sizeof gSetup), 0) << "an empty path stores nothing";
    Press("grdFichierEPA", 1);
    ASSERT_EQ(TopClass(), "Wnd_Fichier");
    gFileManagerPath = u"\\SD card\\Essais\\Mesure longue du reseau.rec";
    ClosePopup(1);
    Settle();
    // The leading \SD card is dropped from the folder, and the 23-character file name is cut to a
    // prefix of 12.
    EXPECT_STREQ(gSetup.RecordFolder, "\\Essais\\");
    EXPECT_EQ(std::strlen(gSetup.RecordFilePrefix), 12u) << gSetup.RecordFilePrefix;
    EXPECT_EQ(std::string(gSetup.RecordFilePrefix).substr(0, 6), "Mesure");
    EXPECT_EQ(Text("grdFichierEPA", 0), "\\Essais\\");
}

}  // namespace
