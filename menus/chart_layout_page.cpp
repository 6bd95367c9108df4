/*
 * Defines menu records for the chart layout and the handlers behind them. A record ties a setting
 * or a working value to its handler; handlers with a working value correct it in place, then store
 * it in gSetup, request a trace redraw, or both. The reticle column is the exception: its rows
 * depend on the chosen pattern, so its handlers build it again instead. Setup writes made here
 * happen under gDataMutex, and column building under the menu lock.
 */
#include "menus/chart_layout_page.h"

#include "core/instrument_locks.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "display/display_controls.h"
#include "core/setting_actions.h"
#include "menus/text_keyboard.h"
#include "platform/os/os_sync.h"
#include "texts/text_tables.h"

uint8_t gDiagramCountEdit = 1;
uint16_t gChannelStartEdit = 0;
uint16_t gChannelHeightEdit = kMinChannelHeight;

namespace {

constexpr uint8_t kTraceScreen = 11;
constexpr uint8_t kMaxDiagrams = 200;
// The reticle column in use: it is rebuilt where it was built.
int gReticleColumn = 0;

// The inner block releases gDataMutex before the rebuild takes the menu lock, so the two are not
// held together here.
void SelectReticle(uint8_t pattern) {
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        gSetup.GridPattern = pattern;
    }
    RebuildReticleColumn();
}
void OnLineWidthItem() { RebuildReticleColumn(); }

const MenuItem kReticleItems[] = {
    {SelectReticleNone, nullptr, kItemAction, 1, kTxtReticuleSans, nullptr, nullptr, nullptr},
    {SelectReticle5mm, nullptr, kItemAction, 1, kTxtReticule5mm, nullptr, nullptr, nullptr},
    {SelectReticle10mm, nullptr, kItemAction, 1, kTxtReticule10mm, nullptr, nullptr, nullptr},
    {SelectReticleDiv, nullptr, kItemAction, 1, kTxtReticuleDiv, nullptr, nullptr, nullptr},
};
// Bound directly to the setup field, so its handler has nothing to copy and only redraws the
// column.
const MenuItem kLineWidthItem = {OnLineWidthItem, &gSetup.GridOption, kItemChoiceSideBySide, 2, nullptr,
                                 kTxtReticuleTrait, nullptr, nullptr};

}  // namespace

const MenuItem kTitleTextItem = {EditItemText, gSetup.Title, kItemText, kTitleLength, kTxtTitre, kTxtModif,
                                 nullptr, nullptr};
const MenuItem kMarkTextItem = {EditItemText, gSavedState.MarkText, kItemText, sizeof(gSavedState.MarkText),
                                kTxtTexteMarque, kTxtModif, nullptr, nullptr};
const MenuItem kDiagramCountItem = {OnDiagramCountItem, &gDiagramCountEdit, kItemByte, 3, kTxtNbDiagramme, nullptr,
                                    nullptr, nullptr};
const MenuItem kChannelHeightItem = {OnChannelHeightItem, &gChannelHeightEdit, kItemNumber, 3, kTxtHauteur, kTxtUniteMm,
                                     nullptr, nullptr};

void OnDiagramCountItem() {
    // Out of range falls back to 1 and is not clamped: 200 stays, 201 becomes 1.
    if (gDiagramCountEdit == 0 || gDiagramCountEdit > kMaxDiagrams) gDiagramCountEdit = 1;
    if (gMenuScreen != kTraceScreen) {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        gSetup.ChartLayout.BandCount = gDiagramCountEdit;
    }
    gTraceFullRedraw = 1;
}

void OnChannelHeightItem() {
    const uint16_t maximum = gLogicTraceHeightMax;
    // With a maximum below 5, the subtraction further down would go negative and wrap to a huge
    // start once stored in 16 bits.
    if (maximum < kMinChannelHeight) {
        gChannelStartEdit = 0;
        gChannelHeightEdit = maximum;
    } else {
        // The start must be settled before the height. With a maximum of 100, start 98 and height
        // 20 give start 95, then 95 + 20 exceeds 100 and the height becomes 5.
        if (gChannelStartEdit > maximum - kMinChannelHeight) gChannelStartEdit = maximum - kMinChannelHeight;
        if (gChannelHeightEdit < kMinChannelHeight) gChannelHeightEdit = kMinChannelHeight;
        if (gChannelStartEdit + gChannelHeightEdit > maximum) gChannelHeightEdit = maximum - gChannelStartEdit;
    }
    gTraceFullRedraw = 1;
}

void BuildReticleColumn(int column) {
    if (column < 0 || column >= kMenuColumns) return;
    MenuLock lock;
    gReticleColumn = column;
    gDiagramCountEdit = gSetup.ChartLayout.BandCount;
    ClearMenuColumn(column);
    int row = 0;
    for (const MenuItem& item : kReticleItems) gMenuItems[column * kMenuRows + row++] = &item;
    // row is 4 here, just after the four patterns. Without a pattern the slot keeps what
    // ClearMenuColumn left in it.
    if (gSetup.GridPattern != 0) gMenuItems[column * kMenuRows + row] = &kLineWidthItem;
}

void RebuildReticleColumn() {
    BuildReticleColumn(gReticleColumn);
    RefreshMenuScreen();
}

void SelectReticleNone() { SelectReticle(0); }
void SelectReticle5mm() { SelectReticle(1); }
void SelectReticle10mm() { SelectReticle(2); }
void SelectReticleDiv() { SelectReticle(3); }
