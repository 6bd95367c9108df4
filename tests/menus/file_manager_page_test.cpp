// The drawn file manager on a temporary root through the real file layer:
// kinds, filters, names of 16 and 17 characters, the 999-entry limit, the
// order newest first, paste and delete.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/melody_request.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "menus/file_manager_page.h"
#include "menus/menu_dispatch.h"
#include "menus/menu_fixture.h"
#include "platform/fs/instrument_media.h"
#include "storage/file_copy.h"
#include "core/file_layer.h"
#include "support/temp_root.h"
#include "ui/shell/host_window_hook.h"

namespace {

// Runs the file manager on real files under a temporary root, in which the "SD card" folder holds
// what the program sees as \SD card. A test first puts files there, then builds the list or shows
// the page, and then acts on the entry at first + cursorRow. The list is a snapshot, so files made
// later do not show until it is built again; paste, delete and entering a folder rebuild it
// themselves. Results are read from the list state, from the disk and from the texts posted to the
// window.
class FileManagerPage : public MenuScreenFixture {
protected:
    void SetUp() override {
        MenuScreenFixture::SetUp();
        gSavedState.ActiveUse = 0;
        gSavedState.MediumChoice1 = 0;
        gSavedState.FileWindowFolder[0] = '\0';
        gSavedState.FolderState = 0;
        // Clears the cursor, the filter and any pending copy, so that no test acts on an earlier
        // test's selection.
        gFileListState = {};
    }
    void TearDown() override {
        // The lists outlive the call that builds them. Some tests have already freed them through
        // "Retour", so this must also work with no list.
        FreeFileLists();
        // A medium limit, such as the capacity set in the failed paste test, must not outlast its
        // test.
        FsClearMediumFaults();
        MenuScreenFixture::TearDown();
    }
    // A file on the SD card written `age` seconds before now.
    void File(const std::string& name, int age, const std::string& content = "x") {
        root_.Write("SD card/" + name, content);
        // The age goes into the write time because the list is sorted by it; files written one
        // after another would otherwise have nearly equal times.
        const auto when = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(age);
        std::filesystem::last_write_time(std::filesystem::path(root_.path()) / "SD card" / name, when);
    }
    void Build(uint8_t filter) {
        // BuildFileList takes no argument and reads the filter from the state, so it has to be set
        // first.
        gFileListState.chosenFilter = filter;
        BuildFileList();
    }
    // Gives the names in list order. Files in gFileList have lost their extension, so "old.rec"
    // comes back as "old".
    std::vector<std::string> Listed() {
        std::vector<std::string> names;
        for (int i = 0; i < gFileListState.count; ++i) names.push_back(gFileList[i].name);
        return names;
    }
    // Keeps just the messages that carry a text for the user, in the order posted. Waiting notices
    // use the same command as errors, so both turn up here.
    std::vector<std::string> Posted() {
        std::vector<std::string> texts;
        for (const auto& p : window_.Messages()) {
            if (p.message == kWmUser && p.wParam == kUiCommandErrorText) texts.push_back(TakePostedUiText(p.lParam));
        }
        return texts;
    }
    // With first at 0 the cursor row equals the list index. A missing name fails the test but does
    // not stop it, and the cursor then stays where it was.
    void Select(const std::string& name) {
        for (int i = 0; i < gFileListState.count; ++i) {
            if (name != gFileList[i].name) continue;
            gFileListState.first = 0;
            gFileListState.cursorRow = static_cast<uint16_t>(i);
            return;
        }
        ADD_FAILURE() << name << " not listed";
    }
    // As a fixture member it is destroyed after TearDown, so the lists are freed while the folder
    // still exists.
    TempRoot root_;
};

TEST_F(FileManagerPage, KindsOfNames) {
    // The text after the last point decides, so "a.b.rec" is a record. For records the letter case
    // matters: all lower or all upper gives 1, "Rec" gives 2 and another mix falls to 8, the kind
    // of unknown or missing extensions.
    const struct {
        const char* name;
        uint8_t kind;
    } kCases[] = {
        {"a.rec", 1}, {"a.REC", 1}, {"a.Rec", 2}, {"a.rEc", 8}, {"a.TXT", 4}, {"a.txt", 4}, {"a.Lst", 3},
        {"a.CNF", 0}, {"a.bmp", 6}, {"a.BMP", 6}, {"a", 8},     {"a.csv", 8}, {"a.b.rec", 1},
    };
    for (const auto& c : kCases) EXPECT_EQ(ClassifyFileName(c.name), c.kind) << c.name;
}

TEST_F(FileManagerPage, RecordViewListsRecordsAndTextsNewestFirst) {
    File("old.rec", 4000);
    File("mixed.Rec", 1000);
    File("odd.rEc", 2000);
    File("text.TXT", 3000);
    // The newest file of all, so it would come first if the record filter let it through.
    File("setup.cnf", 10);
    std::filesystem::create_directories(root_.path() + "/SD card/folder.rec");
    Build(kFileFilterRecords);
    // The folder named like a record is left out, while "odd.rEc" is listed although its kind is
    // the general one.
    EXPECT_EQ(Listed(), (std::vector<std::string>{"mixed", "odd", "text", "old"}));
    EXPECT_EQ(gFileList[0].kind, kFileKindRecordMixed);
    EXPECT_EQ(gFileList[1].kind, kFileKindOther);
    EXPECT_EQ(gFileList[2].kind, kFileKindText);
    EXPECT_EQ(gFileList[3].kind, kFileKindRecord);
    // File() writes the single byte "x" unless told otherwise.
    EXPECT_EQ(gFileList[0].size, 1u);
    Build(kFileFilterConfig);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"setup"}));
}

TEST_F(FileManagerPage, NamesOf16And17Characters) {
    File("abcdefghijklmnop.rec", 20);    // 16
    File("abcdefghijklmnopq.rec", 10);   // 17
    Build(kFileFilterRecords);
    ASSERT_EQ(gFileListState.count, 2);
    // Names are cut to 16 characters, so both entries read the same and just tooLong tells them
    // apart. The 17-character file is newer and comes first.
    EXPECT_STREQ(gFileList[0].name, "abcdefghijklmnop");
    EXPECT_EQ(gFileList[0].tooLong, 1);
    EXPECT_STREQ(gFileList[1].name, "abcdefghijklmnop");
    EXPECT_EQ(gFileList[1].tooLong, 0);
    gFileListState.cursorRow = 0;
    LoadSelectedFile();
    // The cut name no longer names its own file but the other one, so loading it would open the
    // wrong record; it is refused with a text instead.
    EXPECT_EQ(Posted(), (std::vector<std::string>{"Nom de fichier trop long ou faux"}));
    // The whole 16-character name loads under its own path.
    gFileListState.cursorRow = 1;
    // Emptied so that the path checked below must come from this second load.
    gCurrentFilePath[0] = '\0';
    LoadSelectedFile();
    EXPECT_STREQ(gCurrentFilePath, "\\SD card\\abcdefghijklmnop.rec");
}

TEST_F(FileManagerPage, AThousandFilesList999) {
    for (int i = 0; i < 1000; ++i) root_.Write("SD card/f" + std::to_string(i) + ".rec", "");
    Build(kFileFilterRecords);
    EXPECT_EQ(gFileListState.count, kFileListMaxEntries);
    // The scroll keeps the cursor and the first entry inside the list.
    for (int i = 0; i < 2000; ++i) ScrollFileList(1);
    // The selected index is first + cursorRow. It stops at 998, the last of 999 entries, although
    // 2000 steps were asked for.
    EXPECT_EQ(gFileListState.first + gFileListState.cursorRow, kFileListMaxEntries - 1);
    const int first = gFileListState.first;
    // Moving one row less than a page keeps one entry of the old page in view.
    ScrollFileList(-2);   // a page up: the rows less one
    EXPECT_EQ(gFileListState.first, first - (gFileListState.rowsPerPage - 1));
    for (int i = 0; i < 100; ++i) ScrollFileList(-2);
    EXPECT_EQ(gFileListState.first, 0);
    ScrollFileList(-1);
    // This holds just when first is 0, so it shows that a step up at the top does not take first
    // below zero.
    EXPECT_EQ(gFileListState.first + gFileListState.cursorRow, gFileListState.cursorRow);
}

TEST_F(FileManagerPage, FolderViewListsFoldersAndTheFiles) {
    std::filesystem::create_directories(root_.path() + "/SD card/alpha");
    std::filesystem::create_directories(root_.path() + "/SD card/beta");
    File("one.cnf", 5);
    Build(kFileFilterFolders);
    // In this view the folders go to gFileList, led by ".." even at the root, and the files go to
    // gFolderFiles, where they keep their extension.
    EXPECT_EQ(Listed(), (std::vector<std::string>{"..", "alpha", "beta"}));
    for (int i = 0; i < gFileListState.count; ++i) EXPECT_EQ(gFileList[i].kind, kFileKindFolder);
    ASSERT_EQ(gFileListState.folderFileCount, 1);
    EXPECT_STREQ(gFolderFiles[0].name, "one.cnf");
    Select("beta");
    EnterSelectedFolder();
    // The stored folder begins and ends with a backslash; the root is a single one.
    EXPECT_STREQ(gSavedState.FileWindowFolder, "\\beta\\");
    EXPECT_EQ(Listed(), (std::vector<std::string>{".."}));
    // No selection is needed here: entering a folder leaves the cursor on "..", its first entry.
    EnterSelectedFolder();   // ".." goes up
    EXPECT_STREQ(gSavedState.FileWindowFolder, "\\");
}

TEST_F(FileManagerPage, PasteCopiesIntoTheShownFolder) {
    // A length cut to 16 bits would turn 250000 into 53392, which the comparison of the whole
    // content would show.
    File("sub/pic.bmp", 5, std::string(250000, 'p'));
    snprintf(gFileListState.copySource, sizeof(gFileListState.copySource), "\\SD card\\sub\\pic.bmp");
    // Sets up by hand what a copy leaves behind: the full source path and the pending mark.
    gFileListState.copyPending = 1;
    Build(kFileFilterBitmaps);
    PasteCopiedFile();
    EXPECT_TRUE(Posted().empty());
    EXPECT_EQ(root_.Read("SD card/pic.bmp"), std::string(250000, 'p'));
    EXPECT_EQ(gFileListState.copyPending, 0);
    // The new file is listed without another Build(), so the paste refreshed the list.
    EXPECT_EQ(Listed(), (std::vector<std::string>{"pic"}));
}

TEST_F(FileManagerPage, PasteOntoItsOwnSourceIsRefused) {
    File("pic.bmp", 5, "keep");
    // The source is spelled in another case on purpose. The medium treats both spellings as one
    // file, and copying it onto itself could destroy the content being read.
    snprintf(gFileListState.copySource, sizeof(gFileListState.copySource), "\\SD card\\PIC.bmp");
    gFileListState.copyPending = 1;
    Build(kFileFilterBitmaps);
    PasteCopiedFile();
    EXPECT_EQ(Posted(), (std::vector<std::string>{"Impossible"}));
    EXPECT_EQ(root_.Read("SD card/pic.bmp"), "keep");
}

TEST_F(FileManagerPage, AFailedPasteLeavesNoPartialFile) {
    File("sub/big.bmp", 5, std::string(300000, 'b'));
    // The source already takes 300000 of the 400000 bytes, so a second copy of that size cannot
    // fit and the write must fail.
    ASSERT_EQ(FsSetMediumCapacity(kFsSdCard, 400000), kFsOk);
    snprintf(gFileListState.copySource, sizeof(gFileListState.copySource), "\\SD card\\sub\\big.bmp");
    gFileListState.copyPending = 1;
    Build(kFileFilterBitmaps);
    PasteCopiedFile();
    EXPECT_EQ(Posted(), (std::vector<std::string>{"Erreur disque"}));
    EXPECT_FALSE(root_.Exists("SD card/big.bmp"));
    // Unlike a successful paste, a failed one stays pending, so the user can make room and paste
    // again.
    EXPECT_EQ(gFileListState.copyPending, 1);
}

TEST_F(FileManagerPage, DeleteKeepsTheCursor) {
    File("a.rec", 30);
    File("b.rec", 20);
    File("c.rec", 10);
    Build(kFileFilterRecords);
    ASSERT_EQ(Listed(), (std::vector<std::string>{"c", "b", "a"}));
    Select("a");
    DeleteSelectedEntry(0);
    EXPECT_FALSE(root_.Exists("SD card/a.rec"));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"c", "b"}));
    // The cursor was on index 2, which no longer exists with two entries left, so it moves to 1.
    EXPECT_EQ(gFileListState.cursorRow, 1) << "one row up when the last entry went";
    Select("c");
    DeleteSelectedEntry(0);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"b"}));
    // One waiting text for each of the two deletions, and no error text.
    EXPECT_EQ(Posted(), (std::vector<std::string>{"Attendez svp . . .", "Attendez svp . . ."}));
}

TEST_F(FileManagerPage, FoldersAreDeletedOrEmptiedButNeverTheRoot) {
    File("keep.cnf", 5);
    File("full/inner/x.rec", 5);
    File("gone/y.rec", 5);
    Build(kFileFilterFolders);
    Select("full");
    // The argument chooses the action: 1 empties the folder and keeps it, 0 removes the folder
    // itself.
    DeleteSelectedEntry(1);   // "Vider"
    EXPECT_TRUE(root_.Exists("SD card/full"));
    EXPECT_FALSE(root_.Exists("SD card/full/inner"));
    Select("gone");
    DeleteSelectedEntry(0);
    EXPECT_FALSE(root_.Exists("SD card/gone"));
    // Cleared first, so the 3 found below comes from the refused attempts on "..".
    gMelodyRequest = 0;
    Select("..");
    DeleteSelectedEntry(0);
    DeleteSelectedEntry(1);
    EXPECT_TRUE(root_.Exists("SD card/keep.cnf"));
    EXPECT_TRUE(root_.Exists("SD card/full"));
    EXPECT_EQ(gMelodyRequest, 3);
    // ".." inside a folder removes that folder and shows its parent.
    Select("full");
    EnterSelectedFolder();
    // At the root the same entry was refused; here it stands for the open folder, so the view has
    // to move to the parent once that folder is gone.
    Select("..");
    DeleteSelectedEntry(0);
    EXPECT_FALSE(root_.Exists("SD card/full"));
    EXPECT_STREQ(gSavedState.FileWindowFolder, "\\");
}

TEST_F(FileManagerPage, TheShownPage) {
    File("one.rec", 5);
    ShowFileManagerPage(kFileFilterRecords);
    EXPECT_EQ(gMenuUiState, kMenuUiFileList);
    ASSERT_NE(gFileList, nullptr);
    EXPECT_STREQ(Tr(MenuItemAt(0, 0)->label), "Retour");
    char line[kTextCellColumns + 1];
    // The entries begin two rows below the top of the menu area, and a row is kLineHeight + 2
    // high.
    ReadTextCellLine(gMenuAreaLeft, gMenuAreaTop + 2 * (kLineHeight + 2), line);
    // The name is padded to a fixed width, 17 places being room for the 16-character limit and one
    // space.
    EXPECT_EQ(std::string(line).substr(0, 17), "one              ") << line;
    MenuItemAt(0, 0)->handler();   // "Retour" frees the lists
    EXPECT_EQ(gFileList, nullptr);
    // With the lists freed there is nothing to restart, and the argument comes back unchanged.
    EXPECT_EQ(RestartDisplayIfFileListOpen(7), 7);
}

TEST_F(FileManagerPage, FolderViewCopiesAFolderToTheUsbKey) {
    File("data/a.rec", 5, "abc");
    std::filesystem::create_directories(root_.path() + "/USB HD");
    ShowFileManagerPage(kFileFilterFolders);
    // Looks the key up by its translated text, so the test does not depend on its row.
    const MenuItem* copy = nullptr;
    for (int row = 0; row < kMenuRows; ++row) {
        const MenuItem* item = MenuItemAt(0, row);
        if (item != nullptr && item->label != nullptr && std::string(Tr(item->label)) == "Copier") copy = item;
    }
    ASSERT_NE(copy, nullptr);
    Select("data");
    copy->handler();
    EXPECT_STREQ(gCurrentFilePath, "\\SD card\\data");
    // Zero marks the copy of a whole folder rather than of one file.
    EXPECT_EQ(gCopySingleFile, 0);
    // The handler just starts the copy and StepFileCopy carries it on until the state returns to
    // 0. The limit of 100 steps ends the test even if it never does.
    for (int i = 0; i < 100 && gCopyState != 0; ++i) StepFileCopy();
    EXPECT_EQ(gCopyState, 0);
    EXPECT_EQ(root_.Read("USB HD/data/a.rec"), "abc");
}

TEST_F(FileManagerPage, FolderViewShowsTheFolderFilesButNotTheFtpTemporaries) {
    std::filesystem::create_directories(root_.path() + "/SD card/alpha");
    File("one.cnf", 5);
    File("x.FTPD.tmp", 5);
    ShowFileManagerPage(kFileFilterFolders);
    // The temporary file is counted in the list, so it is the drawing that has to leave it out.
    ASSERT_EQ(gFileListState.folderFileCount, 2);
    std::string screen;
    for (int y = gMenuAreaTop; y < gSoftKeyBarHeight; y += kTextCellWidth) {
        char line[kTextCellColumns + 1];
        ReadTextCellLine(gMenuAreaLeft, y, line);
        // The bar after each line keeps a search from matching across two lines.
        screen += std::string(line) + "|";
    }
    EXPECT_NE(screen.find("one.cnf"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("FTPD"), std::string::npos) << screen;
    EXPECT_NE(screen.find("libres sur"), std::string::npos) << screen;
}

TEST_F(FileManagerPage, TouchesSelectThenOpen) {
    std::filesystem::create_directories(root_.path() + "/SD card/alpha");
    std::filesystem::create_directories(root_.path() + "/SD card/beta");
    ShowFileManagerPage(kFileFilterFolders);
    const int rowHeight = kLineHeight + 2;
    const int top = gMenuAreaTop + 2 * rowHeight;
    gTouchX = static_cast<int16_t>(gMenuAreaLeft + 4);
    // Rows count from 0 with "..", so "beta" is row 2; the extra pixel puts the touch inside the
    // row.
    gTouchY = static_cast<int16_t>(top + 2 * rowHeight + 1);   // "beta"
    OnFileListTouch();
    EXPECT_EQ(gFileListState.cursorRow, 2);
    EXPECT_STREQ(gSavedState.FileWindowFolder, "\\");
    OnFileListTouch();   // the selected row opens
    EXPECT_STREQ(gSavedState.FileWindowFolder, "\\beta\\");
    // Inside the empty "beta" folder ".." is the one entry, so row 5 holds nothing and the cursor
    // has to stay at 0.
    gTouchY = static_cast<int16_t>(top + 5 * rowHeight);   // past the entries
    OnFileListTouch();
    EXPECT_EQ(gFileListState.cursorRow, 0);
    gTouchY = static_cast<int16_t>(top - 1);
    OnFileListTouch();
    // The next touch is on "..", which is already selected, so if it were routed it would leave
    // "beta". The unchanged folder shows that it was not.
    gLineHeight = 0;   // no row height: nothing routed
    gTouchY = static_cast<int16_t>(top + 1);
    OnFileListTouch();
    EXPECT_STREQ(gSavedState.FileWindowFolder, "\\beta\\");
}

TEST_F(FileManagerPage, TheFileListStateRoutesTouchesToTheList) {
    std::filesystem::create_directories(root_.path() + "/SD card/alpha");
    std::filesystem::create_directories(root_.path() + "/SD card/beta");
    ShowFileManagerPage(kFileFilterFolders);
    ASSERT_EQ(gMenuUiState, kMenuUiFileList);
    const int rowHeight = kLineHeight + 2;
    const int top = gMenuAreaTop + 2 * rowHeight;
    gTouchX = static_cast<int16_t>(gMenuAreaLeft + 4);
    gTouchY = static_cast<int16_t>(top + 2 * rowHeight + 1);   // "beta"
    DispatchLegacyTouch(1);
    EXPECT_EQ(gFileListState.cursorRow, 2);
    DispatchLegacyTouch(1);   // the selected row opens
    EXPECT_STREQ(gSavedState.FileWindowFolder, "\\beta\\");
    // The touch below hits the selected "..", which would go up to the root if this state still
    // passed it on.
    gMenuUiState = kMenuUiMenuShown;   // another state leaves the list alone
    gTouchY = static_cast<int16_t>(top + 1);
    DispatchLegacyTouch(1);
    EXPECT_STREQ(gSavedState.FileWindowFolder, "\\beta\\");
}

TEST_F(FileManagerPage, OverwriteReplacesTheConfigurationFile) {
    File("essai.cnf", 5, "old");
    snprintf(gCurrentFilePath, sizeof(gCurrentFilePath), "\\SD card\\essai.cnf");
    gSavedState.ActiveUse = 2;
    ASSERT_EQ(gFileManagerValidate, &ConfirmFileOverwrite);
    gFileManagerValidate();
    // The three bytes of "old" are replaced by the whole record, so the size must match the
    // structure exactly.
    EXPECT_EQ(root_.Read("SD card/essai.cnf").size(), sizeof(SetupRecord));
    // The current path already carries its extension, and saving must not add a second one.
    EXPECT_FALSE(root_.Exists("SD card/essai.cnf.cnf"));
}

TEST_F(FileManagerPage, AnEmptyViewSaysSo) {
    ShowFileManagerPage(kFileFilterConfig);
    EXPECT_EQ(gFileListState.count, 0);
    char line[kTextCellColumns + 1];
    ReadTextCellLine(gMenuAreaLeft, gMenuAreaTop + 2 * (kLineHeight + 2), line);
    EXPECT_NE(std::string(line).find("Pas de fichier"), std::string::npos) << line;
    // With a count of 0 the cursor points at no entry. No check follows, as the point is that both
    // calls return without touching the list.
    LoadSelectedFile();   // nothing selected: nothing done
    ScrollFileList(1);
}

}  // namespace
