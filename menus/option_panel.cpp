/*
 * Lays out the service columns of menu screen 14 and carries out their effects. ShowOptionPanel
 * points the shared menu state at a cursor kept here and hangs constant items in the first row of
 * its columns. The two setting items hold addresses inside gAppConfig, so their handlers work on
 * the value already in the field: they limit it, apply it or mark the configuration as changed.
 * The load item leaves its outcome as the pending message.
 */
#include "menus/option_panel.h"

#include "acquisition/fpga_bringup.h"
#include "core/device_files.h"
#include "core/pending_message.h"
#include "core/setup_files.h"
#include "menus/backlight.h"
#include "menus/menu_model.h"
#include "menus/mode_paper_pages.h"
#include "core/setting_actions.h"
#include "texts/text_tables.h"

namespace {

constexpr uint8_t kOptionMenuScreen = 14;
constexpr uint8_t kHighestMinimumBacklight = 25;
constexpr uint32_t kBacklightAboveMinimum = 7;
// The four columns and the paper printer's one, with one more the count
// covers.
constexpr uint8_t kOptionColumns = 5;

const PendingMessage kOptionCaption = {1, kTxtTsOption};
const PendingMessage kHeadWritten = {1, kTxtOpEcritureOk};
const PendingMessage kHeadNotWritten = {1, kTxtOpErreurSauvegarde};

const MenuItem kBatteryItem = {OnBatteryCorrectionItem, &gAppConfig.batteryCorrection, kItemSignedByte, 1, nullptr,
                               nullptr, nullptr, nullptr};
const MenuItem kBacklightItem = {OnMinimumBacklightItem, &gAppConfig.minimumBacklight, kItemByte, 1, nullptr,
                                 nullptr, nullptr, nullptr};
const MenuItem kEmptyItem = {nullptr, nullptr, kItemKeyOnly, 0, nullptr, nullptr, nullptr, nullptr};
const MenuItem kLoadHeadItem = MakeActionItem(OnLoadHeadDeviceItem, kTxtTsCharger);

MenuCursor gOptionCursor = {};

void PlaceColumn(int column, TextEntry title, const MenuItem* item) {
    gMenuColumnTitles[column] = title;
    // The item table is flat, kMenuRows entries per column, so this is the column's first row.
    gMenuItems[column * kMenuRows] = item;
}

}  // namespace

void ShowOptionPanel() {
    MenuLock lock;
    gMenuScreen = kOptionMenuScreen;
    ClearAllMenuColumns();
    gOptionCursor = {};
    // A zeroed cursor would mean row 0 selected in each column; kNoMenuRow leaves them unselected.
    for (uint8_t& row : gOptionCursor.selectedRow) row = kNoMenuRow;
    gMenuCursor = &gOptionCursor;
    int column = 0;
    PlaceColumn(column++, kTxtSvBatterie, &kBatteryItem);
    PlaceColumn(column++, kTxtOpMinReglageLcd, &kBacklightItem);
    PlaceColumn(column++, kTxtOpResistance10M, &kEmptyItem);
    if (gPaperPrinterFitted != 0) PlaceColumn(column++, kTxtOpReglageMoteur, &kEmptyItem);
    PlaceColumn(column, kTxtOpModifXilimpJtag, &kLoadHeadItem);
    // Without the printer columns 0 to 3 are filled and the count is 5; with it 0 to 4 and 6.
    gMenuColumnCount = static_cast<uint8_t>(kOptionColumns + (gPaperPrinterFitted != 0 ? 1 : 0));
    gPendingMessage = &kOptionCaption;
    PostErrorMessage();
    RefreshMenuScreen();
}

void OnBatteryCorrectionItem() {
    gAppConfigChanged = 1;
    RefreshMenuScreen();
}

void OnMinimumBacklightItem() {
    gAppConfigChanged = 1;
    // The limit comes before the level is derived: an edited 30 is stored as 25 and sets level 32.
    if (gAppConfig.minimumBacklight > kHighestMinimumBacklight) gAppConfig.minimumBacklight = kHighestMinimumBacklight;
    SetBacklightLevel(gAppConfig.minimumBacklight + kBacklightAboveMinimum);
}

void OnLoadHeadDeviceItem() {
    // Zero from LoadHeadXsvf is the success result.
    gPendingMessage = LoadHeadXsvf() == 0 ? &kHeadWritten : &kHeadNotWritten;
    PostErrorMessage();
}
