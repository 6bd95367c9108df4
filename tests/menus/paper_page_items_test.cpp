// The paper pages' remaining items: the BMP name line, "Ecrire", the
// diagram editor from the paper page, the reticle column rebuilt after a
// grid change, and the configuration saved to and loaded from the card;
// the recording set-up's secondary stream column and period units.
#include <gtest/gtest.h>

#include <cstring>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "acquisition/acquisition_states.h"
#include "acquisition/run_control.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "display/display_controls.h"
#include "display/paper_rasters.h"
#include "menus/chart_layout_page.h"
#include "menus/file_manager_page.h"
#include "menus/menu_fixture.h"
#include "menus/mode_paper_pages.h"
#include "menus/recording_setup_page.h"
#include "menus/text_keyboard.h"
#include "menus/trace_screen_items.h"
#include "core/file_layer.h"
#include "core/storage_media.h"
#include "support/temp_root.h"
#include "texts/text_tables.h"

namespace {

// Runs the items of the paper and recording pages through their handlers and checks the setup, the
// menu tables and the files they leave. Saving a configuration goes from the menu item to the text
// keyboard, whose validate callback writes the file under a temporary root; an existing name leads
// to a second validate. The pages work on globals, so the fixture copies the setup before a test
// and puts it back afterwards, together with the run and view states.
class PaperPageItems : public MenuScreenFixture {
protected:
    void SetUp() override {
        MenuScreenFixture::SetUp();
        *setup_ = gSetup;
        gSavedState.ActiveUse = 0;
        gSavedState.MediumChoice1 = 0;
        gSavedState.FileWindowFolder[0] = '\0';
        // Clears the filter chosen by an earlier test, so the checks on chosenFilter prove that
        // the handler set it.
        gFileListState = {};
    }
    void TearDown() override {
        // Runs while the temporary root still exists, since members are destroyed after TearDown.
        FreeFileLists();
        gSetup = *setup_;
        gAcquisitionState = kAcqIdle;
        gMemoryViewOn = 0;
        gDisplayKindMemory = 0;
        gTraceScreenState = 0;
        gPaperPrintoutPending = 0;
        MenuScreenFixture::TearDown();
    }
    static void SetBmp(const char* folder, const char* name) {
        std::memset(gSetup.BmpFolder, 0, sizeof gSetup.BmpFolder);
        std::memset(gSetup.BmpFileName, 0, sizeof gSetup.BmpFileName);
        // Copies at most size - 1 bytes into a zeroed field, so a long name is cut but still ends
        // in NUL.
        std::strncpy(gSetup.BmpFolder, folder, sizeof gSetup.BmpFolder - 1);
        std::strncpy(gSetup.BmpFileName, name, sizeof gSetup.BmpFileName - 1);
    }
    // Types a configuration name on the open keyboard and validates it.
    static void TypeAndValidate(const char* name) {
        // The keyboard buffer is padded with blanks and gets no NUL here, so an empty name becomes
        // all blanks. The name must not exceed kConfigNameLength.
        std::memset(gTextEdit.buffer, ' ', kConfigNameLength);
        std::memcpy(gTextEdit.buffer, name, std::strlen(name));
        // A failed ASSERT leaves this helper, not the test that called it.
        ASSERT_NE(gMenuValidateCallback, nullptr);
        gMenuValidateCallback();
    }
    std::unique_ptr<SetupRecord> setup_ = std::make_unique<SetupRecord>();
    TempRoot root_;
};

// The folder gives way first. "\images\of\the\line\picture.bmp" has 31 characters, so at width 30
// the folder is cut to 15, plus 4 for "/../" and 11 for the name, which makes exactly 30. A name
// too long by itself is shown whole, beyond the width.
TEST_F(PaperPageItems, BmpNameLineKeepsTheNameAndCutsTheFolder) {
    const struct {
        const char* folder;
        const char* name;
        size_t width;
        const char* line;
    } kCases[] = {
        {"\\img\\", "", 30, " ? "},
        {"\\img\\", "pic", 30, "\\img\\pic.bmp"},
        {"\\images\\of\\line\\", "picture", 30, "\\images\\of\\line\\picture.bmp"},
        {"\\images\\of\\the\\line\\", "picture", 30, "\\images\\of\\the\\/../picture.bmp"},
        {"\\images\\of\\the\\line\\", "picture", 25, "\\images\\of/../picture.bmp"},
        {"\\a\\", "a_very_long_bitmap_name_x", 25, "/../a_very_long_bitmap_name_x.bmp"},
    };
    for (const auto& c : kCases) {
        SetBmp(c.folder, c.name);
        char line[64];
        FormatBmpNameLine(line, sizeof line, c.width);
        EXPECT_STREQ(line, c.line) << c.folder << c.name << " " << c.width;
    }
}

TEST_F(PaperPageItems, WriteEndsAtOnceUnlessAPrintoutIsPending) {
    gPaperPrintoutFinished = 0;
    gPaperPrintoutPending = 1;
    // With a printout pending the call must neither report the end nor drop the pending mark.
    WriteMarkTextOnPaper();
    EXPECT_EQ(gPaperPrintoutFinished.load(), 0);
    EXPECT_EQ(gPaperPrintoutPending.load(), 1);
    gPaperPrintoutPending = 0;
    WriteMarkTextOnPaper();
    EXPECT_EQ(gPaperPrintoutFinished.load(), 1);
    EXPECT_STREQ(Tr(kWriteMarkItem.label), "Ecrire");
}

TEST_F(PaperPageItems, DiagramEditorOnTheFtViewAndBack) {
    gSetup.DisplayView = 1;
    gMemoryViewOn = 1;
    kPaperDiagramsItem.handler();
    // The editor switches to view 0 and remembers the earlier view in gDisplayKindMemory, which
    // returns to 0 once that view is back.
    EXPECT_EQ(gSetup.DisplayView, 0);
    EXPECT_EQ(gDisplayKindMemory, 2);
    EXPECT_EQ(gMemoryViewOn.load(), 0);
    EXPECT_EQ(gTraceScreenState, kTraceStateDiagrams);
    OnTraceReturnItem();   // the editor's "Retour" brings XY back
    EXPECT_EQ(gSetup.DisplayView, 1);
    EXPECT_EQ(gDisplayKindMemory, 0);
}

TEST_F(PaperPageItems, GridChangesRebuildTheReticleColumn) {
    gSetup.GridPattern = 0;
    BuildReticleColumn(2);
    EXPECT_EQ(MenuItemAt(2, 4), nullptr);
    // The setter rebuilds the column itself; the test does not call BuildReticleColumn again.
    SetGridPattern(2);
    EXPECT_EQ(gSetup.GridPattern, 2);
    ASSERT_NE(MenuItemAt(2, 4), nullptr) << "a grid gets its line width";
    // The item points into the setup, so the key shows the live line width.
    EXPECT_EQ(MenuItemAt(2, 4)->value, &gSetup.GridOption);
    SetGridLineWidth(1);
    EXPECT_EQ(gSetup.GridOption, 1);
    SetGridPattern(0);
    EXPECT_EQ(MenuItemAt(2, 4), nullptr);
}

TEST_F(PaperPageItems, SaveOnDiskAsksANameThenSavesAndAsksBeforeReplacing) {
    BuildConfigurationColumn(0);
    gMenuCursor->activeColumn = 0;
    MenuItemAt(0, 1)->handler();   // "Sauver" "sur disque"
    EXPECT_EQ(gMenuUiState, kMenuUiTextKeyboard);
    EXPECT_EQ(gFileListState.chosenFilter, kFileFilterConfig);
    EXPECT_EQ(gTextEdit.length, kConfigNameLength);
    gSetup.Title[0] = 'A';
    TypeAndValidate("CFG1");
    const std::string file = root_.path() + "/SD card/CFG1.cnf";
    ASSERT_TRUE(std::filesystem::exists(file));
    // The file has the size of the record in memory, so adding a field to SetupRecord changes the
    // file size too.
    EXPECT_EQ(std::filesystem::file_size(file), sizeof(SetupRecord));
    EXPECT_EQ(gMenuUiState, kMenuUiMenuShown);
    EXPECT_EQ(MenuItemAt(0, 1)->label, kTxtPgSauverItem) << "the column is back";
    const int posts = ErrorPosts();
    EXPECT_GE(posts, 1);
    // The same name again: asked first; its "Valider" replaces the file.
    MenuItemAt(0, 1)->handler();
    // A different title lets the last check tell the replaced file from the first one.
    gSetup.Title[0] = 'B';
    TypeAndValidate("CFG1");
    EXPECT_EQ(gRecordingStatus.load(), 4);
    // Validate now answers the question about replacing, so the next call confirms instead of
    // reading the keyboard again.
    EXPECT_EQ(gMenuValidateCallback, gFileManagerValidate);
    gMenuValidateCallback();
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), sizeof(SetupRecord));
    EXPECT_EQ(bytes[offsetof(SetupRecord, Title)], 'B');
}

TEST_F(PaperPageItems, SaveAndLoadAreRefusedWhileRunningOrWithoutAName) {
    BuildConfigurationColumn(0);
    gAcquisitionState = kAcqRunning;
    SaveConfigurationToDisk();
    LoadConfigurationFromDisk();
    // Neither the keyboard nor the file list opened, so both calls stopped before changing the
    // screen.
    EXPECT_EQ(gMenuUiState, kMenuUiMenuShown);
    gAcquisitionState = kAcqIdle;
    SaveConfigurationToDisk();
    TypeAndValidate("");   // an empty name saves nothing
    EXPECT_EQ(gRecordingStatus.load(), 5);
    EXPECT_TRUE(std::filesystem::is_empty(root_.path() + "/SD card"));
    LoadConfigurationFromDisk();
    EXPECT_EQ(gMenuUiState, kMenuUiFileList);
    EXPECT_EQ(gFileListState.chosenFilter, kFileFilterConfig);
}

TEST_F(PaperPageItems, SecondaryStreamColumnKeysTwentyChannels) {
    gMenuColumnCount = 3;
    kSecondaryChannelsItem.handler();
    // Twenty channels and the choice key need 21 rows, so two columns are added, 3 and 4.
    EXPECT_EQ(gMenuColumnCount, 5);
    EXPECT_EQ(gMenuColumnTitles[3], kTxtPgVoiesSupplementaire);
    const MenuItem* choice = MenuItemAt(3, 0);
    ASSERT_NE(choice, nullptr);
    gSetup.AnalysisMode = 1;
    gSecondaryChannelsChoice = 0;
    // The choice steps from 0 to 2 and then wraps to 0.
    for (const uint8_t expected : {2, 0, 2}) {
        choice->handler();
        EXPECT_EQ(gSecondaryChannelsChoice, expected) << "1 is skipped in power analysis";
    }
    const struct {
        int column;
        int row;
        int channel;
    } kCases[] = {{3, 1, 0}, {3, 10, 9}, {4, 0, 10}, {4, 9, 19}};
    for (const auto& c : kCases) {
        const MenuItem* item = MenuItemAt(c.column, c.row);
        ASSERT_NE(item, nullptr) << c.channel;
        EXPECT_EQ(ItemType(*item), kItemChannelMember);
        EXPECT_EQ(item->value, &gSetup.ChartChannels);
        // Row and count together give the channel: row 0 of column 4 needs a count of 12, as 0 +
        // 12 - 2 is 10.
        EXPECT_EQ(c.row + item->count - 2, c.channel);
    }
    EXPECT_EQ(MenuItemAt(4, 10), nullptr);
    // The second column would be 31, the first index the menu tables refuse.
    BuildSecondaryChannelsColumn(30);   // no room for its second column
    EXPECT_EQ(gMenuColumnCount, 5);
}

TEST_F(PaperPageItems, PeriodUnitsRunToMinutes) {
    gSetup.ExternalClock = 0;
    const struct {
        uint8_t value;
        uint8_t unit;
        // Value indexes 0, 1, 3 and 4 stand for 1, 2, 10 and 20. A unit index past minutes falls
        // back to microseconds. The hex escape ends at "s", which is no hex digit.
        const char* text;
    } kCases[] = {{0, 0, "1\xB5s"}, {3, 1, "10ms"}, {1, 2, "2 s"}, {4, 3, "20 min"}, {4, 9, "20\xB5s"}};
    for (const auto& c : kCases) {
        gSamplingValueChoice = c.value;
        gSamplingUnitChoice = c.unit;
        char text[32];
        FormatSamplingPeriodChoice(text, sizeof text);
        // A uint8_t would be streamed as a character, hence the conversion to int.
        EXPECT_STREQ(text, c.text) << int{c.unit};
    }
}

}  // namespace
