/*
 * Edits the analysis items, their display windows and the network set-up through menu pages, and
 * draws the channels screen with its input keys. The item page works on gEpaItemFields, an
 * unpacked copy of one descriptor word: FillEpaItemMenu unpacks it, menu items point at its
 * fields, and StoreEpaItemFields packs it again, stores it in gEpaItems and gSetup and refills the
 * page. Other menu items point straight into gSetup, so their handlers clamp a value that is
 * already in place. The handlers take gDataMutex around their changes to gSetup, and the page
 * builders take MenuLock.
 */
#include "menus/epa_menu_pages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "acquisition/module_bus.h"
#include "core/channel_set.h"
#include "core/instrument_locks.h"
#include "core/legacy_drawing.h"
#include "core/setup_record.h"
#include "menus/legacy_toolbar.h"
#include "menus/menu_model.h"
#include "menus/mode_paper_pages.h"
#include "core/setting_actions.h"
#include "platform/os/os_sync.h"
#include "power_analysis/epa_items.h"
#include "power_analysis/epa_setup.h"
#include "power_analysis/epa_views.h"
#include "texts/text_tables.h"

// A working copy: a changed field reaches gEpaItems and the setup when StoreEpaItemFields runs.
// The item number is different, as it selects the entry that the store and window functions index.
EpaItemFields gEpaItemFields = {};
// The first three texts stay as they are; the last is replaced by the translated word in
// SetTotalTexts.
char gEpaPhaseTexts[4][8] = {"1", "2", "3", "Total"};

namespace {

constexpr uint8_t kChannelsScreen = 16;
constexpr uint8_t kMaxItems = 14;
constexpr float kWindowFull = 10000.0f;
// Has to agree with the number of InputKey handlers listed in kInputItems.
constexpr int kInputKeysPerPage = 10;
constexpr uint8_t kTwoPhaseNetwork = 1;

MenuCursor gEpaInputCursor = {};
// The channel each input key stands for; its value is the key's on/off.
uint8_t gInputKeyChannel[kInputKeysPerPage] = {};
// Copies of the channels' bits in gSetup.AnalysisInputs. The key items hold the addresses of these
// bytes, so ToggleEpaInputChannel has to refresh them after it changes the set.
uint8_t gInputKeyOn[kInputKeysPerPage] = {};
int gInputKeys = 0;

void StoreFields() { StoreEpaItemFields(); }
// The new number is limited first because it indexes gEpaItems; the fill then replaces the other
// fields with those of the chosen item.
void ChooseItem() {
    gEpaItemFields.item = std::min<uint8_t>(gEpaItemFields.item, kMaxItems - 1);
    FillEpaItemMenu();
}
void WindowReset() { ResetEpaWindow(); }
void SetupEdited() { OnEpaSetupEdited(); }
void EndInputPage() { ShowEpaChannelsScreen(); }

// A menu handler takes no argument, so the key number is built into the function. A key at or past
// gInputKeys does nothing, as its channel entry may be left from an earlier page.
template <int N>
void InputKey() {
    if (N < gInputKeys) ToggleEpaInputChannel(gInputKeyChannel[N]);
}

const MenuItem kItemNumberItem = {ChooseItem, &gEpaItemFields.item, kItemByte, 0, kTxtPgNombreItems, nullptr, nullptr,
                                  nullptr};
const MenuItem kItemCountItem = {OnEpaItemCountEdited, &gSetup.AnalysisItemCount, kItemByte, 0, kTxtPgNombreItems,
                                 nullptr, nullptr, nullptr};
const MenuItem kKindItem = {StoreFields, &gEpaItemFields.kind, kItemByte, 0, kTxtVoie, nullptr, nullptr, nullptr};
const MenuItem kQuantityItem = {StoreFields, &gEpaItemFields.quantity, kItemByte, 0, kTxtVoie, nullptr, nullptr,
                                nullptr};
const MenuItem kPhaseItem = {StoreFields, &gEpaItemFields.phase, kItemByte, 0, kTxtPgTotal, nullptr, nullptr, nullptr};
const MenuItem kChannelItem = {StoreFields, &gEpaItemFields.channel, kItemByte, 0, kTxtVoie, nullptr, nullptr, nullptr};
const MenuItem kRankItem = {StoreFields, &gEpaItemFields.rank, kItemByte, 0, kTxtVoie, nullptr, nullptr, nullptr};
const MenuItem kWindowResetItem = MakeActionItem(WindowReset, kTxtPgFenetreBasse, kTxtPgFenetreHaute);
const MenuItem kFrequencyItem = {SetupEdited, &gSetup.NominalFrequency, kItemByte, 0, kTxtVoie, nullptr, nullptr,
                                 nullptr};
const MenuItem kPeriodsItem = {SetupEdited, &gSetup.PeriodsPerWindow, kItemByte, 0, kTxtVoie, nullptr, nullptr,
                               nullptr};
const MenuItem kExportItem = MakeActionItem(ToggleHarmonicExport, kTxtVoie);
const MenuItem kEndInputsItem = MakeActionItem(EndInputPage, kTxtPgValidationVoies);
MenuItem InputItem(MenuHandler handler, uint8_t* on) {
    return {handler, on, kItemAction, 1, kTxtVoie, nullptr, nullptr, nullptr};
}
const MenuItem kInputItems[kInputKeysPerPage] = {
    InputItem(InputKey<0>, &gInputKeyOn[0]), InputItem(InputKey<1>, &gInputKeyOn[1]),
    InputItem(InputKey<2>, &gInputKeyOn[2]), InputItem(InputKey<3>, &gInputKeyOn[3]),
    InputItem(InputKey<4>, &gInputKeyOn[4]), InputItem(InputKey<5>, &gInputKeyOn[5]),
    InputItem(InputKey<6>, &gInputKeyOn[6]), InputItem(InputKey<7>, &gInputKeyOn[7]),
    InputItem(InputKey<8>, &gInputKeyOn[8]), InputItem(InputKey<9>, &gInputKeyOn[9]),
};

// The table is stored column by column, kMenuRows entries each. An item past the last column or
// row is dropped without notice, so a long page loses its last keys.
void Place(int column, int row, const MenuItem* item) {
    if (column < kMenuColumns && row < kMenuRows) gMenuItems[column * kMenuRows + row] = item;
}

void StartPage(MenuCursor* cursor) {
    ClearAllMenuColumns();
    gMenuColumnCount = 0;
    *cursor = {};
    // Zero is a valid row index, so clearing the cursor is not enough to say that no row is
    // selected.
    for (uint8_t& row : cursor->selectedRow) row = kNoMenuRow;
    gMenuCursor = cursor;
}

float ClampFloat(float value, float low, float high) {
    if (!(value >= low)) return low;   // a value that is not a number takes the low end
    return value > high ? high : value;
}

// The fraction of the item's range at a physical value; false on an empty
// range, where no fraction exists.
bool WindowFraction(float value, float* fraction) {
    // The item number is not checked here; it has to be below kMaxItems already, which ChooseItem
    // and FillEpaItemMenu see to.
    const int item = gEpaItemFields.item;
    const float bottom = gEpaItemBottom[item];
    const float top = gEpaItemTop[item];
    // Written as a negated comparison so that a limit that is not a number is refused as well.
    // With a range of 0 to 500, the value 125 gives 125 * 10000 / 500 = 2500.
    if (!(std::fabs(top - bottom) > 0.0f) || !std::isfinite(value)) return false;
    *fraction = (value - bottom) * kWindowFull / (top - bottom);
    return true;
}

}  // namespace

// snprintf cuts a translation longer than seven characters so that the text stays terminated.
void SetTotalTexts() { std::snprintf(gEpaPhaseTexts[3], sizeof gEpaPhaseTexts[3], "%s", Tr(kTxtPgTotal)); }

// Unpacks the descriptor into the fields first, since the kind found there decides which rows
// follow. Every row after the kind is numbered by counting, so a kind with fewer fields leaves no
// gap.
void FillEpaItemMenu() {
    MenuLock lock;
    const int item = std::min<int>(gEpaItemFields.item, kMaxItems - 1);
    const uint32_t word = gEpaItems[item];
    gEpaItemFields.item = static_cast<uint8_t>(item);
    gEpaItemFields.kind = EpaItemKind(word);
    gEpaItemFields.quantity = EpaItemQuantity(word);
    gEpaItemFields.phase = EpaItemPhase(word);
    gEpaItemFields.channel = EpaItemChannel(word);
    gEpaItemFields.rank = EpaItemRank(word);
    gEpaItemFields.source = EpaItemSource(word);
    SetTotalTexts();
    const int column = gMenuColumnCount < kMenuColumns ? gMenuColumnCount : kMenuColumns - 1;
    ClearMenuColumn(column);
    gMenuColumnTitles[column] = kTxtPgVoiesReseau;
    int row = 0;
    Place(column, row++, &kItemCountItem);
    Place(column, row++, &kItemNumberItem);
    Place(column, row++, &kKindItem);
    // A harmonic item gets rank and phase in rows 3 and 4 and the window reset in row 5; a
    // frequency item has no field of its own, so its window reset moves up to row 3.
    switch (gEpaItemFields.kind) {
        case kEpaItemChannel: Place(column, row++, &kChannelItem); break;
        case kEpaItemHarmonic:
            Place(column, row++, &kRankItem);
            Place(column, row++, &kPhaseItem);
            break;
        case kEpaItemFrequency:
        case kEpaItemLogic: break;
        default:
            Place(column, row++, &kQuantityItem);
            Place(column, row++, &kPhaseItem);
            break;
    }
    Place(column, row++, &kWindowResetItem);
    Place(column, row++, &kFrequencyItem);
    Place(column, row++, &kPeriodsItem);
    Place(column, row, &kExportItem);
    gMenuColumnCount = static_cast<uint8_t>(column + 1);
}

// Packs the fields into one word and runs it through validation before anything is applied. The
// page is filled again at the end, so the fields show what was stored and not what was typed.
void StoreEpaItemFields() {
    const int item = std::min<int>(gEpaItemFields.item, kMaxItems - 1);
    uint8_t phase = gEpaItemFields.phase;
    // A two-phase network has no third phase: its second field is the total.
    if (gSetup.NetworkType == kTwoPhaseNetwork && phase == 2) phase = 3;
    // The source has no key on the page; it is carried over from the last fill so that editing
    // another field does not lose it.
    const uint32_t word = MakeEpaItem(gEpaItemFields.kind, gEpaItemFields.quantity, phase, gEpaItemFields.channel,
                                      gEpaItemFields.rank, gEpaItemFields.source);
    {
        // The block ends before FillEpaItemMenu, so the data mutex is released before the menu
        // lock is taken.
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        gEpaItems[item] = word;
        ValidateEpaItem(item);
        // Copied from gEpaItems and not from word, so the setup gets whatever ValidateEpaItem left
        // there.
        gSetup.ItemDescriptors[item] = gEpaItems[item];
        ApplyEpaSetup();
    }
    FillEpaItemMenu();
}

// The menu item edits the count inside gSetup, so it is limited after the fact: 0 becomes 1 and 20
// becomes 14. Items from the new count upwards are neither validated nor copied to the setup.
void OnEpaItemCountEdited() {
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    gSetup.AnalysisItemCount = std::clamp<uint8_t>(gSetup.AnalysisItemCount, 1, kMaxItems);
    gEpaItemCount = gSetup.AnalysisItemCount;
    for (int item = 0; item < gEpaItemCount; ++item) {
        ValidateEpaItem(item);
        gSetup.ItemDescriptors[item] = gEpaItems[item];
    }
}

// Keeps the low bound at least one step under the high one and never below 0. With the high bound
// at 2500, an entry that works out at 4000 is stored as 2499.
void SetEpaWindowLow(float value) {
    float low = 0.0f;
    if (!WindowFraction(value, &low)) return;
    const int item = gEpaItemFields.item;
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    const float high = gSetup.ItemWindowHigh[item];
    gSetup.ItemWindowLow[item] = std::max(0.0f, std::min(low, high - 1.0f));
}

// The mirror of SetEpaWindowLow: with the low bound at 2500, an entry that works out at 1000 is
// stored as 2501, and nothing goes above 10000.
void SetEpaWindowHigh(float value) {
    float high = 0.0f;
    if (!WindowFraction(value, &high)) return;
    const int item = gEpaItemFields.item;
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    const float low = gSetup.ItemWindowLow[item];
    gSetup.ItemWindowHigh[item] = std::min(kWindowFull, std::max(high, low + 1.0f));
}

void ResetEpaWindow() {
    const int item = gEpaItemFields.item;
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    gSetup.ItemWindowLow[item] = 0.0f;
    gSetup.ItemWindowHigh[item] = kWindowFull;
}

// Limits every set-up value it knows, whichever was edited, so one handler serves all these keys.
// A frequency of 5 becomes 10 and one of 200 becomes 100; the float fields also lose values that
// are not numbers.
void OnEpaSetupEdited() {
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        gSetup.NominalFrequency = std::clamp<uint8_t>(gSetup.NominalFrequency, 10, 100);
        gSetup.PeriodsPerWindow = std::clamp<uint8_t>(gSetup.PeriodsPerWindow, 1, 5);
        gSetup.NominalCurrentUnit[0] = std::min<uint8_t>(gSetup.NominalCurrentUnit[0], 3);
        gSetup.NominalVoltage[0] = ClampFloat(gSetup.NominalVoltage[0], 1.0f, 1000.0f);
        gSetup.NominalCurrent[0] = ClampFloat(gSetup.NominalCurrent[0], 1.0f, 1000.0f);
        gSetup.VtRatio[0] = ClampFloat(gSetup.VtRatio[0], 1.0f, 10000.0f);
        gSetup.CtPrimary[0] = ClampFloat(gSetup.CtPrimary[0], 1.0f, 5000.0f);
        gSetup.CtSecondary[0] = ClampFloat(gSetup.CtSecondary[0], 1.0f, 5000.0f);
    }
    // Called after the block has given the data mutex back, unlike ApplyEpaSetup in
    // StoreEpaItemFields, which runs while it is held.
    ApplyEpaSetupDeferred();
}

void ToggleHarmonicExport() {
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    gSetup.HarmonicExportOn = gSetup.HarmonicExportOn == 0 ? 1 : 0;
}

// Returns the new membership. The limit is the installed analog channels, not the ten keys: a
// channel without a key is still toggled, and the loop over the keys then finds nothing to
// refresh.
int ToggleEpaInputChannel(int channel) {
    if (channel < 0 || channel >= gInstalledChannels || channel >= kAnalogChannelSlots) return -1;
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        if (ChannelSetHasBit(gSetup.AnalysisInputs, channel) != 0) {
            ChannelSetRemove(&gSetup.AnalysisInputs, channel);
        } else {
            ChannelSetAdd(&gSetup.AnalysisInputs, channel);
        }
    }
    for (int key = 0; key < gInputKeys; ++key) {
        if (gInputKeyChannel[key] == channel) gInputKeyOn[key] = static_cast<uint8_t>(ChannelSetHasBit(gSetup.AnalysisInputs, channel));
    }
    RefreshMenuScreen();
    return ChannelSetHasBit(gSetup.AnalysisInputs, channel);
}

void ShowEpaInputPage() {
    MenuLock lock;
    StartPage(&gEpaInputCursor);
    const int installed = std::min(gInstalledChannels, kAnalogChannelSlots);
    gInputKeys = 0;
    int column = 0;
    for (int channel = 0; channel < installed && column < kMenuColumns; ++channel) {
        const int key = gInputKeys % kInputKeysPerPage;
        // One page of keys is held at a time; later channels go on the next
        // page's keys.
        if (gInputKeys >= kInputKeysPerPage) break;
        gInputKeyChannel[key] = static_cast<uint8_t>(channel);
        gInputKeyOn[key] = static_cast<uint8_t>(ChannelSetHasBit(gSetup.AnalysisInputs, channel));
        Place(column, key, &kInputItems[key]);
        ++gInputKeys;
    }
    // The end key has a fixed row below the ten input keys. With four channels installed, rows 0
    // to 3 hold inputs, rows 4 to 9 stay empty and row 10 ends the page.
    Place(column, kInputKeysPerPage, &kEndInputsItem);
    gMenuColumnTitles[0] = kTxtPgVoiesReseau;
    gMenuColumnCount = 1;
}

void DrawEpaChannelsScreen() {
    // A NetworkType of 1 gives two lines, drawn four and six line heights below the top of the
    // menu area; larger types stop at three lines.
    const int phases = gSetup.NetworkType + 1;
    for (int phase = 0; phase < phases && phase < 3; ++phase) {
        const int y = gMenuAreaTop + (4 + 2 * phase) * gLineHeight;
        gTextCursorX = static_cast<int16_t>(gMenuAreaLeft + 16);
        gTextCursorY = static_cast<int16_t>(y);
        char mark[16];
        std::snprintf(mark, sizeof mark, "U%d %d  I%d %d", phase + 1, gSetup.VoltageInputMode[0], phase + 1,
                      gSetup.CurrentInputMode[0]);
        DrawTextAtCursor(mark);
    }
}

// The drawn channels screen (menu screen 16): the input page, the wiring of
// the analysis inputs, the item columns, the mode banner and the title. The
// analysis screen returns to its main keys and the pending menu is let go.
void ShowEpaChannelsScreen() {
    // ShowEpaInputPage takes this lock again while it is held here, so MenuLock has to allow
    // nesting in one thread.
    MenuLock lock;
    ReturnToMainLegacyScreen();
    gMenuScreen = kChannelsScreen;
    gToolbarActive = 1;
    ShowEpaInputPage();
    DrawEpaChannelsScreen();
    CompleteMenuPage();
    DrawModeBanner();
    gTextCursorX = static_cast<int16_t>(gMenuAreaLeft);
    gTextCursorY = static_cast<int16_t>(gMenuAreaTop);
    DrawTranslatedText(kTxtPgVoiesReseau);
    SelectEpaScreenVariant(0);
    gEpaMenuPending = 0;
}

void ApplyEpaSetupAndShowChannels() {
    ApplyEpaSetupAndSetup();
    ShowEpaChannelsScreen();
}
