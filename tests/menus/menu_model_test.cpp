// The menu tables, the confirmation column and the refresh of the drawn menu
// screen.
#include <gtest/gtest.h>

#include <thread>

#include "menus/menu_fixture.h"

namespace {

// Drives the menu tables through a fixture that fills column 2 with known rows, so a test can tell
// by address whether an entry was moved, emptied or given back. Building the confirmation column
// saves the active column first, and a restore puts the saved rows back; the tests follow that
// pair through validate, cancel and out-of-range columns. Callbacks are plain function pointers
// without a context, so these counters record their calls. Later tests check what a refresh lays
// out and that two threads can build pages under the lock.
int gValidateRuns = 0;
int gCancelRuns = 0;
int gDoneRuns = 0;
void CountValidate() { ++gValidateRuns; }
void CountCancel() { ++gCancelRuns; }
void CountDone() { ++gDoneRuns; }

// The NULs inside the literal separate its texts, so strlen sees just the first 12 characters. A
// text starting with a digit from 0 to 7 would be swallowed by the \0 before it.
const PendingMessage kTestMessage = {1, "Disque plein\0Disk full\0^^^^\x01"};

const MenuItem kRows[kMenuRows] = {
    {nullptr, nullptr, kItemAction, 1, nullptr, nullptr, nullptr, nullptr},
    {nullptr, nullptr, kItemAction, 2, nullptr, nullptr, nullptr, nullptr},
    {nullptr, nullptr, kItemAction, 3, nullptr, nullptr, nullptr, nullptr},
    {nullptr, nullptr, kItemAction, 4, nullptr, nullptr, nullptr, nullptr},
    {nullptr, nullptr, kItemAction, 5, nullptr, nullptr, nullptr, nullptr},
    {nullptr, nullptr, kItemAction, 6, nullptr, nullptr, nullptr, nullptr},
    {nullptr, nullptr, kItemAction, 7, nullptr, nullptr, nullptr, nullptr},
    {nullptr, nullptr, kItemAction, 8, nullptr, nullptr, nullptr, nullptr},
    {nullptr, nullptr, kItemAction, 9, nullptr, nullptr, nullptr, nullptr},
    {nullptr, nullptr, kItemAction, 10, nullptr, nullptr, nullptr, nullptr},
    {nullptr, nullptr, kItemAction, 11, nullptr, nullptr, nullptr, nullptr},
};

class MenuModel : public MenuScreenFixture {
protected:
    void SetUp() override {
        MenuScreenFixture::SetUp();
        // The counters are globals and would carry over between tests run in one process.
        gValidateRuns = gCancelRuns = gDoneRuns = 0;
        cursor_.activeColumn = 2;
        cursor_.selectedRow[2] = 4;
        gMenuColumnCount = 3;
        // The table is flat: row 4 of column 2 is entry 2 * kMenuRows + 4.
        for (int row = 0; row < kMenuRows; ++row) gMenuItems[2 * kMenuRows + row] = &kRows[row];
    }
    void ExpectRowsInPlace() {
        for (int row = 0; row < kMenuRows; ++row) EXPECT_EQ(MenuItemAt(2, row), &kRows[row]) << row;
    }
};

// With nothing saved, a restore must not write an empty save area over the live rows.
TEST_F(MenuModel, RestoreWithoutSaveLeavesTheColumn) {
    RestoreSavedMenuColumn();
    ExpectRowsInPlace();
}

TEST_F(MenuModel, SaveEmptiesRowsZeroToNineAndRestoreGivesThemBack) {
    SaveMenuColumn();
    for (int row = 0; row < kSavedMenuRows; ++row) EXPECT_EQ(MenuItemAt(2, row), nullptr) << row;
    // Row 10 lies past the ten saved rows and stays in the table.
    EXPECT_EQ(MenuItemAt(2, 10), &kRows[10]);
    EXPECT_EQ(cursor_.selectedRow[2], kNoMenuRow);
    EXPECT_EQ(gSoftKeyLines[0], kNoMenuRow);
    EXPECT_EQ(gSavedMenuColumn.saved, 1);
    RestoreSavedMenuColumn();
    ExpectRowsInPlace();
    EXPECT_EQ(gSavedMenuColumn.saved, 0);
}

// Kinds 3 and 7 put no item in the column, yet the old rows are still saved and must come back.
TEST_F(MenuModel, ConfirmColumnByKind) {
    const struct {
        int kind;
        const MenuItem* row0;
        const MenuItem* row1;
    } kCases[] = {
        {0, &kValidateItem, nullptr},     {1, &kCancelItem, &kValidateItem},
        {2, &kReturnLocalItem, nullptr},  {5, &kReturnItem, &kFileManagerValidateItem},
        {3, nullptr, nullptr},            {7, nullptr, nullptr},
    };
    for (const auto& c : kCases) {
        ShowConfirmColumn(nullptr, c.kind);
        EXPECT_EQ(MenuItemAt(2, 0), c.row0) << c.kind;
        EXPECT_EQ(MenuItemAt(2, 1), c.row1) << c.kind;
        for (int row = 2; row < kSavedMenuRows; ++row) EXPECT_EQ(MenuItemAt(2, row), nullptr) << c.kind;
        EXPECT_EQ(MenuItemAt(2, 10), &kRows[10]) << c.kind;
        // Each case restores before the next one, so every kind starts from the same full column.
        RestoreSavedMenuColumn();
        ExpectRowsInPlace();
    }
}

TEST_F(MenuModel, ValidateRunsItsCallbackAndANullCallbackKeepsIt) {
    ShowConfirmColumn(CountValidate, 1);
    RestoreSavedMenuColumn();
    // A null callback means "keep the one registered", so the handler below still reaches
    // CountValidate.
    ShowConfirmColumn(nullptr, 1);
    MenuItemAt(2, 1)->handler();
    EXPECT_EQ(gValidateRuns, 1);
    EXPECT_EQ(MenuItemAt(2, 0), &kCancelItem);   // validate does not restore by itself
}

TEST_F(MenuModel, CancelRestoresAndRunsItsCallbackOnce) {
    ShowConfirmColumn(CountValidate, 1);
    // Set after the column is shown, since ShowConfirmColumn takes the validate callback alone.
    gMenuCancelCallback = CountCancel;
    kCancelItem.handler();
    ExpectRowsInPlace();
    EXPECT_EQ(gCancelRuns, 1);
    // Clearing the pointer is what makes the second press below harmless.
    EXPECT_EQ(gMenuCancelCallback, nullptr);
    kCancelItem.handler();   // nothing saved, no callback: nothing happens
    ExpectRowsInPlace();
    EXPECT_EQ(gCancelRuns, 1);
    EXPECT_EQ(gValidateRuns, 0);
}

TEST_F(MenuModel, ReturnRunsTheTextEditDoneCallbackWhenSet) {
    // Runs before CountDone is registered; the final count of 1 shows that this call added
    // nothing.
    kReturnItem.handler();
    gTextEditDoneCallback = CountDone;
    kReturnItem.handler();
    EXPECT_EQ(gDoneRuns, 1);
}

TEST_F(MenuModel, ColumnsFromThirtyOneDoNothing) {
    ClearMenuColumn(31);
    // Narrowed to a byte, -1 is 255, so both spellings of a bad column are tried.
    ClearMenuColumn(-1);
    ClearMenuColumn(255);
    ExpectRowsInPlace();
    EXPECT_EQ(MenuItemAt(31, 0), nullptr);
    EXPECT_EQ(MenuItemAt(2, 11), nullptr);
    cursor_.activeColumn = 31;
    ClearCurrentMenuColumn();
    SaveMenuColumn();
    ShowConfirmColumn(CountValidate, 1);
    EXPECT_EQ(gSavedMenuColumn.saved, 0);
    // The refusal comes before the callback is stored, so a column that was not shown leaves no
    // callback behind.
    EXPECT_EQ(gMenuValidateCallback, nullptr);
    cursor_.activeColumn = 2;
    ExpectRowsInPlace();
    ClearCurrentMenuColumn();
    // Clearing empties row 10 as well, unlike saving, which leaves it.
    for (int row = 0; row < kMenuRows; ++row) EXPECT_EQ(MenuItemAt(2, row), nullptr);
}

// Each state is refreshed twice, first without and then with a pending message. The post count
// must rise by one per state, covered or not, while the title appears just where laidOut is true.
TEST_F(MenuModel, RefreshLaysOutUnlessCoveredAndRepostsThePendingMessage) {
    gMenuColumnTitles[0] = "Menu\0Menu\0^^^^\x01";
    const struct {
        uint16_t state;
        bool laidOut;
    } kCases[] = {{kMenuUiMenuShown, true},      {kMenuUiStartScreen, false}, {kMenuUiTextKeyboard, false},
                  {kMenuUiFileList, false},      {kMenuUiNumericScreen, false}, {kMenuUiToolbarPage, true},
                  {kMenuUiNone, true}};
    int posts = 0;
    for (const auto& c : kCases) {
        // Wipes the title drawn by the previous case, which would otherwise pass for this one's.
        ClearTextCells();
        gMenuUiState = c.state;
        gPendingMessage = nullptr;
        RefreshMenuScreen();
        EXPECT_EQ(ErrorPosts(), posts) << c.state;
        gPendingMessage = &kTestMessage;
        RefreshMenuScreen();
        EXPECT_EQ(ErrorPosts(), ++posts) << c.state;
        EXPECT_EQ(Line(1), c.laidOut ? "Menu" : "") << c.state;
    }
}

TEST_F(MenuModel, ReturnToMainLegacyScreenOpensAPageBuild) {
    gPendingMessage = &kTestMessage;
    gMenuScreen = 8;
    gMenuUiState = kMenuUiBusy;
    // A row other than kNoMenuRow, so the loop at the end can see the reset.
    gSoftKeyRow[3] = 1;
    ReturnToMainLegacyScreen();
    EXPECT_EQ(gPendingMessage, nullptr);
    EXPECT_EQ(gMenuScreen, 0);
    EXPECT_EQ(gMenuUiState, kMenuUiMenuShown);
    for (uint8_t row : gSoftKeyRow) EXPECT_EQ(row, kNoMenuRow);
}

TEST_F(MenuModel, BitmapSizeLoadsOnce) {
    BitmapDescriptor arrow = {0, 0, 166};
    LoadBitmapSize(&arrow);
    EXPECT_EQ(arrow.width, 32);
    EXPECT_EQ(arrow.height, 32);
    // A size that is already set counts as loaded: 5 x 7 stays, although the same bitmap gives 32
    // x 32 above.
    BitmapDescriptor loaded = {5, 7, 166};
    LoadBitmapSize(&loaded);
    EXPECT_EQ(loaded.width, 5);
    EXPECT_EQ(loaded.height, 7);
    BitmapDescriptor unknown = {0, 0, 9999};
    LoadBitmapSize(&unknown);
    EXPECT_EQ(unknown.width, 0);
    LoadBitmapSize(nullptr);
}

// Pages are built from the main thread (remote commands, queued actions)
// and the user-interface thread: every entry holds the one menu lock.
TEST_F(MenuModel, PageBuildsFromTwoThreadsKeepTheTablesWhole) {
    gMenuColumnTitles[2] = "Menu\0Menu\0^^^^\x01";
    const auto build = [] {
        for (int i = 0; i < 200; ++i) {
            // Held across show, refresh and restore, because both threads share the single save
            // area.
            MenuLock lock;
            ShowConfirmColumn(CountValidate, 1);
            RefreshMenuScreen();
            RestoreSavedMenuColumn();
        }
    };
    std::thread other(build);
    build();
    // The checks below read the tables without the lock, so the other thread must have ended.
    other.join();
    ExpectRowsInPlace();
    EXPECT_EQ(gSavedMenuColumn.saved, 0);
    // A line's owner is its column index plus one, so column 2 reads 3.
    EXPECT_EQ(gMenuLineOwner[2], 3);
}

}  // namespace
