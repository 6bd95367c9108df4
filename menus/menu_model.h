// The menu model of the drawn (legacy) screen: constant item records, the
// menu screen tables a page builder fills, the confirmation column and the
// refresh. No key, touch or board command reaches it; page builders and the
// refresh are reached from the main thread (remote commands, queued actions)
// and the user-interface thread (pages), so each entry holds MenuLock.
#pragma once
#include <cstdint>

#include "core/text_lookup.h"

// An icon of a soft key: width and height stay 0 until first loaded.
struct BitmapDescriptor {
    int16_t width;
    int16_t height;
    uint32_t resource;
};
// Fills width and height of the descriptor's bitmap the first time; later
// calls (a non-zero width) do nothing. A bitmap the program does not hold
// stays 0 x 0.
void LoadBitmapSize(BitmapDescriptor* bitmap);

using MenuHandler = void (*)();

enum MenuItemType : uint8_t {
    kItemChoice = 0,             // byte index; translated choices listed and on the key
    kItemChoiceUnlisted = 1,
    kItemPlainChoice = 2,
    kItemChoiceCurrent = 3,      // key shows the current choice only
    kItemPlainChoiceCurrent = 4,
    kItemChoiceSideBySide = 5,
    kItemPageBox = 6,
    kItemNumber = 7,             // signed 16-bit
    kItemKeyOnly = 8,
    kItemByte = 9,               // 0..255
    kItemSignedByte = 10,        // -128..127
    kItemAction = 11,
    kItemChannelMember = 12,     // a ChannelSet
    kItemChannel = 13,
    kItemText = 14,              // character array
    kItemFloat = 15,
    kItemFloatPercent = 16,
    kItemScientific = 17,        // float edited digit by digit
    kItemDigits = 18,            // 16-bit word edited digit by digit
    kItemFixedPoint = 19,        // signed 16-bit tenths or thousandths
    kItemIcon = 20,
    kItemGroup = 21,             // a byte shared by a group; count is this item's value
    kItemValidate = 22,
    kItemChoiceIcons = 23,
    kItemCustom = 24,            // the handler draws the item
};

constexpr uint8_t kItemTypeMask = 0x3F;
constexpr uint8_t kItemNoSoftKey = 0x40;    // no key, taps ignored; still listed and stepped
constexpr uint8_t kItemNotListed = 0x80;    // only on its soft key

struct MenuItem {
    MenuHandler handler;
    void* value;
    uint8_t flags;
    uint8_t count;
    TextEntry label;
    const void* second;       // a second label, choice texts, unit or icon list, by type
    BitmapDescriptor* icon;
    const char16_t* help;     // never shown
};

inline uint8_t ItemType(const MenuItem& item) { return item.flags & kItemTypeMask; }
// An action item (type 11) of one label, or of two with a second.
constexpr MenuItem MakeActionItem(MenuHandler handler, TextEntry label, TextEntry second = nullptr) {
    return {handler, nullptr, kItemAction, static_cast<uint8_t>(second != nullptr ? 2 : 1), label, second, nullptr,
            nullptr};
}

constexpr int kMenuColumns = 31;
constexpr int kMenuRows = 11;
constexpr int kSavedMenuRows = 10;
constexpr int kMenuTextLines = 20;
constexpr int kSoftKeys = 10;
constexpr uint8_t kNoMenuRow = 255;

// The selection record of one page: the active column, then the selected
// row of each column (kNoMenuRow for none).
struct MenuCursor {
    uint8_t activeColumn;
    uint8_t selectedRow[kMenuColumns];
};

struct SavedMenuColumn {
    const MenuItem* items[kSavedMenuRows];
    uint8_t saved;
};

// States of gMenuUiState (menus/setting_actions.h).
enum MenuUiState : uint16_t {
    kMenuUiNone = 0,
    kMenuUiStartScreen = 1,
    kMenuUiMenuShown = 2,
    kMenuUiTextKeyboard = 3,
    kMenuUiFileList = 4,
    kMenuUiTraceScreen = 6,
    kMenuUiNumericScreen = 7,
    kMenuUiAcquisition = 8,
    kMenuUiToolbarPage = 9,
    kMenuUiBusy = 10,
};

extern const MenuItem* gMenuItems[kMenuColumns * kMenuRows];   // column c, row r at c x 11 + r
extern TextEntry gMenuColumnTitles[kMenuColumns];              // null hides the column
extern uint8_t gMenuColumnCount;
extern MenuCursor* gMenuCursor;
extern MenuHandler gMenuValidateCallback;
extern MenuHandler gMenuCancelCallback;
extern MenuHandler gMenuPageCallback;
extern MenuHandler gTextEditDoneCallback;
extern SavedMenuColumn gSavedMenuColumn;
extern uint8_t gMenuLineOwner[kMenuTextLines];   // owning column + 1 of text lines 1..20
extern uint8_t gSoftKeyRow[kSoftKeys];           // row each key stands for, 255 none
extern uint8_t gSoftKeySpan[kSoftKeys];          // further key heights of the box
extern uint8_t gSoftKeyLines[kSoftKeys];         // text lines of the box
extern uint8_t gSelectedSoftKey;
extern int16_t gMenuStep;                        // amount of one step; always 1
// 1 once a touch has been consumed by a handler, 2 and above while a drag
// is in progress.
extern uint8_t gTouchDragState;
// Position of the touch being handled, in surface pixels.
extern int16_t gTouchX;
extern int16_t gTouchY;

// The re-entrant lock every menu entry holds.
void EnterMenuLock();
void LeaveMenuLock();
class MenuLock {
public:
    MenuLock() { EnterMenuLock(); }
    ~MenuLock() { LeaveMenuLock(); }
    MenuLock(const MenuLock&) = delete;
    MenuLock& operator=(const MenuLock&) = delete;
};

// The item slot of column c, row r; null outside the tables.
const MenuItem* MenuItemAt(int column, int row);
// Column numbers from 31 on do nothing.
void ClearMenuColumn(int column);
void ClearCurrentMenuColumn();
void ClearAllMenuColumns();
void SaveMenuColumn();
void RestoreSavedMenuColumn();
// kind 0 "Valider"; 1 "Annuler", "Valider"; 2 "Retour"/"Local"; 5 "Retour"
// and the file manager's "Valider"; other kinds leave the column empty. A
// null callback keeps the validate callback already set.
void ShowConfirmColumn(MenuHandler callback, int kind);
// The file manager's "Valider" of confirmation kind 5 runs this hook: the
// file manager's completion (ConfirmFileOverwrite).
extern MenuHandler gFileManagerValidate;
void CompleteMenuPage();
// Lays out and presents the menu screen unless the start screen, the text
// keyboard, the file list or the numeric screen is up, then posts the
// pending message again.
void RefreshMenuScreen();
// Opens every page build.
void ReturnToMainLegacyScreen();

// The "Retour" item's handler: runs gTextEditDoneCallback when set.
void RunTextEditDone();

// The items of the confirmation columns.
extern const MenuItem kValidateItem;
extern const MenuItem kCancelItem;
extern const MenuItem kReturnItem;
extern const MenuItem kReturnLocalItem;
extern const MenuItem kFileManagerValidateItem;
