/*
 * Holds the item tables of the drawn menu and the operations that page builders and items run on
 * them. A builder points gMenuCursor at its selection record, fills gMenuItems and
 * gMenuColumnTitles, then calls RefreshMenuScreen, which lays the tables out and draws them.
 * ShowConfirmColumn swaps the active column for a question: the column is parked in
 * gSavedMenuColumn, and the cancel item puts it back. The table operations take MenuLock, which
 * nests, so they can call one another.
 */
#include "menus/menu_model.h"

#include <iterator>

#include "menus/file_manager_page.h"
#include "menus/local_mode_hook.h"
#include "menus/menu_layout.h"
#include "core/setting_actions.h"
#include "platform/os/os_sync.h"
#include "core/pending_message.h"
#include "core/setup_record.h"
#include "menus/epa_menu_pages.h"
#include "texts/text_tables.h"

const MenuItem* gMenuItems[kMenuColumns * kMenuRows] = {};
TextEntry gMenuColumnTitles[kMenuColumns] = {};
uint8_t gMenuColumnCount = 0;
MenuCursor* gMenuCursor = nullptr;
MenuHandler gMenuValidateCallback = nullptr;
MenuHandler gMenuCancelCallback = nullptr;
MenuHandler gMenuPageCallback = nullptr;
MenuHandler gTextEditDoneCallback = nullptr;
MenuHandler gFileManagerValidate = ConfirmFileOverwrite;
SavedMenuColumn gSavedMenuColumn = {};
uint8_t gMenuLineOwner[kMenuTextLines] = {};
uint8_t gSoftKeyRow[kSoftKeys] = {};
uint8_t gSoftKeySpan[kSoftKeys] = {};
uint8_t gSoftKeyLines[kSoftKeys] = {};
uint8_t gSelectedSoftKey = kNoMenuRow;
int16_t gMenuStep = 1;
uint8_t gTouchDragState = 0;
int16_t gTouchX = 0;
int16_t gTouchY = 0;

namespace {

// Created on the first call and kept for the life of the program, so a lock taken during static
// initialisation finds it too.
OsCriticalSection* MenuSection() {
    static OsCriticalSection* const section = OsCreateCriticalSection();
    return section;
}

// Bitmaps the program holds: the arrow buttons of the editors and the
// toolbar (four zones across, two down); every other resource stays 0 x 0.
struct BitmapSize {
    uint32_t resource;
    int16_t width;
    int16_t height;
};
constexpr BitmapSize kBitmapSizes[] = {{166, 32, 32}, {168, 32, 32}, {196, 240, 64}};

void RunValidate() {
    if (gMenuValidateCallback != nullptr) gMenuValidateCallback();
}

// The parked column goes back first, so the callback finds the page's own items. The callback is
// cleared before it runs: it serves one cancel, and may set a new one that survives the call.
void RunCancel() {
    RestoreSavedMenuColumn();
    const MenuHandler cancel = gMenuCancelCallback;
    gMenuCancelCallback = nullptr;
    if (cancel != nullptr) cancel();
}

void RunFileManagerValidate() {
    if (gFileManagerValidate != nullptr) gFileManagerValidate();
}

// Gives the slot itself, for reading or writing: column 2, row 3 is entry 2 x 11 + 3 = 25. Nothing
// is checked here, so HaveActiveColumn must have returned true first and row must lie in 0 to 10.
const MenuItem*& ActiveSlot(int row) { return gMenuItems[gMenuCursor->activeColumn * kMenuRows + row]; }

// Page builders set the cursor; without one (or past the tables) there is
// no active column to act on.
bool HaveActiveColumn() { return gMenuCursor != nullptr && gMenuCursor->activeColumn < kMenuColumns; }

// The trigger page, which carries the analysis item columns in analysis
// mode.
constexpr uint8_t kTriggerMenuScreen = 8;

// Hooks the drawn front end calls after a column and after a page change.
void AfterColumnChange() {}

}  // namespace

const MenuItem kValidateItem = {RunValidate, nullptr, kItemAction, 1, kTxtValider, nullptr, nullptr, nullptr};
const MenuItem kCancelItem = {RunCancel, nullptr, kItemAction, 1, kTxtAnnuler, nullptr, nullptr, nullptr};
const MenuItem kReturnItem = {RunTextEditDone, nullptr, kItemAction, 1, kTxtRetour, nullptr, nullptr, nullptr};
const MenuItem kReturnLocalItem = {ReturnLinkToLocal, nullptr, kItemAction, 2, kTxtRetour, kTxtLocal, nullptr, nullptr};
const MenuItem kFileManagerValidateItem = {RunFileManagerValidate, nullptr, kItemAction, 1, kTxtValider,
                                           nullptr, nullptr, nullptr};

void RunTextEditDone() {
    if (gTextEditDoneCallback != nullptr) gTextEditDoneCallback();
}

void EnterMenuLock() { OsEnterCriticalSection(MenuSection()); }
void LeaveMenuLock() { OsLeaveCriticalSection(MenuSection()); }

void LoadBitmapSize(BitmapDescriptor* bitmap) {
    if (bitmap == nullptr || bitmap->width != 0) return;
    for (const BitmapSize& size : kBitmapSizes) {
        if (size.resource != bitmap->resource) continue;
        bitmap->width = size.width;
        bitmap->height = size.height;
    }
}

const MenuItem* MenuItemAt(int column, int row) {
    if (column < 0 || column >= kMenuColumns || row < 0 || row >= kMenuRows) return nullptr;
    return gMenuItems[column * kMenuRows + row];
}

void ClearMenuColumn(int column) {
    if (column < 0 || column >= kMenuColumns) return;
    MenuLock lock;
    for (int row = 0; row < kMenuRows; ++row) gMenuItems[column * kMenuRows + row] = nullptr;
}

void ClearCurrentMenuColumn() {
    MenuLock lock;
    if (HaveActiveColumn()) ClearMenuColumn(gMenuCursor->activeColumn);
}

void ClearAllMenuColumns() {
    MenuLock lock;
    for (const MenuItem*& slot : gMenuItems) slot = nullptr;
    for (TextEntry& title : gMenuColumnTitles) title = nullptr;
}

// Moves rows 0 to 9 of the active column into the single saved record and empties them; row 10 is
// left alone. A second save before a restore replaces the first. The selection is dropped because
// its row number would otherwise point into the confirmation items.
void SaveMenuColumn() {
    MenuLock lock;
    if (!HaveActiveColumn()) return;
    gMenuCursor->selectedRow[gMenuCursor->activeColumn] = kNoMenuRow;
    for (int row = 0; row < kSavedMenuRows; ++row) {
        gSavedMenuColumn.items[row] = ActiveSlot(row);
        ActiveSlot(row) = nullptr;
    }
    gSoftKeyLines[0] = kNoMenuRow;
    gSavedMenuColumn.saved = 1;
}

// Writes into the column that is active now, so the active column must not change between save and
// restore. Clearing the mark makes a repeated restore do nothing instead of overwriting a column
// filled since.
void RestoreSavedMenuColumn() {
    MenuLock lock;
    if (gSavedMenuColumn.saved != 1 || !HaveActiveColumn()) return;
    gSavedMenuColumn.saved = 0;
    for (int row = 0; row < kSavedMenuRows; ++row) ActiveSlot(row) = gSavedMenuColumn.items[row];
}

void ShowConfirmColumn(MenuHandler callback, int kind) {
    MenuLock lock;
    if (!HaveActiveColumn()) return;
    // Has to come before the items are placed: it saves what the slots hold and leaves them null,
    // so kind 1 ends with two items and rows 2 to 9 empty.
    SaveMenuColumn();
    switch (kind) {
        case 0: ActiveSlot(0) = &kValidateItem; break;
        case 1:
            ActiveSlot(0) = &kCancelItem;
            ActiveSlot(1) = &kValidateItem;
            break;
        case 2: ActiveSlot(0) = &kReturnLocalItem; break;
        case 5:
            ActiveSlot(0) = &kReturnItem;
            ActiveSlot(1) = &kFileManagerValidateItem;
            break;
        default: break;
    }
    if (callback != nullptr) gMenuValidateCallback = callback;
    AfterColumnChange();
}

// The power-analysis item columns are filled only on the trigger page in
// analysis mode, which this instrument never enters; its page hook does
// nothing.
void CompleteMenuPage() {
    MenuLock lock;
    gSoftKeyLines[0] = kNoMenuRow;
    if (gMenuScreen == kTriggerMenuScreen && gSetup.AnalysisMode == 1) FillEpaItemMenu();
}

void RefreshMenuScreen() {
    MenuLock lock;
    const uint16_t state = gMenuUiState;
    const bool covered = state == kMenuUiStartScreen || state == kMenuUiTextKeyboard || state == kMenuUiFileList ||
                         state == kMenuUiNumericScreen;
    if (!covered) {
        RenderMenuScreen();
        PresentMenuScreen();
    }
    PostErrorMessage();
}

// Resets gMenuScreen to 0 and drops the pending message, so a page must set its own screen number
// and caption after this call, not before.
void ReturnToMainLegacyScreen() {
    MenuLock lock;
    gPendingMessage = nullptr;
    gMenuScreen = 0;
    for (uint8_t& row : gSoftKeyRow) row = kNoMenuRow;
    gMenuUiState = kMenuUiMenuShown;
}
