/*
 * Edits the read-out rows of gSetup through four working values that the menu items point at.
 * Building the column or changing the row number copies the current row into the working values;
 * the channel and kind handlers limit them and write them back. Changes to the rows are made under
 * gDataMutex and given up when it isn't obtained in time. Adding and removing change the row count
 * and then redraw, and both bring the main column back when the editor has no further use.
 */
#include "menus/readout_row_editor.h"

#include <algorithm>

#include "acquisition/acquisition_states.h"
#include "acquisition/run_control.h"
#include "core/instrument_locks.h"
#include "core/setup_record.h"
#include "display/display_controls.h"
#include "display/readout_rows.h"
#include "display/trace_view.h"
#include "menus/menu_model.h"
#include "menus/trace_screen_items.h"
#include "platform/os/os_sync.h"
#include "texts/text_tables.h"

uint8_t gReadoutEditRow = 1;
uint8_t gReadoutEditChannel = 0;
uint8_t gReadoutEditFunction = 0;
uint8_t gReadoutEditType = 0;

namespace {

// A stored kind packs both choices as function + 8 x type: kind 10 is function 2 of type 1.
constexpr uint8_t kKindsPerType = 8;
constexpr uint8_t kTypes = 3;
int gEditorColumn = 0;

const MenuItem kRowNumberItem = {OnReadoutRowNumberItem, &gReadoutEditRow, kItemByte, 1, kTxtReNumParam, nullptr,
                                 nullptr, nullptr};
const MenuItem kChannelItem = {OnReadoutChannelItem, &gReadoutEditChannel, kItemChannel, 2, kTxtVoie, nullptr,
                               nullptr, nullptr};
const MenuItem kFunctionItem = {OnReadoutKindItem, &gReadoutEditFunction, kItemByte, 1, kTxtReFonction, nullptr,
                                nullptr, nullptr};
const MenuItem kTypeItem = {OnReadoutKindItem, &gReadoutEditType, kItemChoice, kTypes, kTxtReTypeFonction, kTxtReTypes,
                            nullptr, nullptr};
const MenuItem kAddItem = MakeActionItem(OnReadoutAddItem, kTxtReAjouter);
const MenuItem kRemoveItem = MakeActionItem(OnReadoutRemoveItem, kTxtReEnlever);

// The stored count is limited to the table size, so an oversized value in the setup can't lead
// past ReadoutRows.
int Count() { return std::min<int>(gSetup.ReadoutCount, kReadoutRowCount); }
// The current row's index, or -1 without rows.
int Current() {
    const int count = Count();
    // The row number is 1-based and may be out of range after an edit; with 3 rows, 0 gives index
    // 0 and 7 gives index 2.
    return count == 0 ? -1 : std::clamp<int>(gReadoutEditRow, 1, count) - 1;
}

void TakeCurrentRow() {
    const int row = Current();
    if (row < 0) return;
    const ReadoutRow& r = gSetup.ReadoutRows[row];
    gReadoutEditChannel = r.Channel;
    gReadoutEditFunction = r.MeasurementKind % kKindsPerType;
    // Kinds of 24 and above would give a type past the list, so the type stops at 2.
    gReadoutEditType = static_cast<uint8_t>(std::min(r.MeasurementKind / kKindsPerType, kTypes - 1));
}

// With no row left to edit, and unless a stored run is viewed while an
// acquisition goes on, the trace screen's main column comes back.
void ReturnToMainColumn() {
    if (gMemoryViewOn.load() != 0 && gAcquisitionState != kAcqIdle) return;
    BuildTraceMainColumn(gEditorColumn);
    RefreshMenuScreen();
}

void Redraw() {
    DrawReadoutRows();
    RefreshMenuScreen();
}

}  // namespace

void BuildReadoutEditorColumn(int column) {
    if (column < 0 || column >= kMenuColumns) return;
    MenuLock lock;
    // Kept because ReturnToMainColumn later rebuilds the main column in this same place.
    gEditorColumn = column;
    TakeCurrentRow();
    ClearMenuColumn(column);
    const MenuItem* items[] = {&kRowNumberItem, &kChannelItem, &kFunctionItem, &kTypeItem, &kAddItem, &kRemoveItem};
    int row = 0;
    for (const MenuItem* item : items) gMenuItems[column * kMenuRows + row++] = item;
}

void OnReadoutRowNumberItem() {
    const int count = Count();
    // Stepping wraps both ways: with 3 rows, 0 becomes 3 and 4 becomes 1. Without rows the working
    // values are left as they are.
    if (gReadoutEditRow == 0) gReadoutEditRow = static_cast<uint8_t>(count);
    if (gReadoutEditRow > count) gReadoutEditRow = 1;
    TakeCurrentRow();
}

void OnReadoutChannelItem() {
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    if (!hold.held()) return;
    const int row = Current();
    if (row < 0) return;
    // Limited before it is stored, so the setup receives a channel below kChannelSlots.
    gReadoutEditChannel = std::min<uint8_t>(gReadoutEditChannel, kChannelSlots - 1);
    gSetup.ReadoutRows[row].Channel = gReadoutEditChannel;
}

void OnReadoutKindItem() {
    {
        // The inner block releases the data mutex before Redraw, so drawing doesn't hold up other
        // users of the setup.
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        if (!hold.held()) return;
        const int row = Current();
        if (row < 0) return;
        gReadoutEditFunction = std::min<uint8_t>(gReadoutEditFunction, kKindsPerType - 1);
        gReadoutEditType = std::min<uint8_t>(gReadoutEditType, kTypes - 1);
        // Kinds past the table (the calculation type's last entries) are
        // kept within it.
        const int kind = std::min(gReadoutEditFunction + kKindsPerType * gReadoutEditType, kReadoutKinds - 1);
        gSetup.ReadoutRows[row].MeasurementKind = static_cast<uint8_t>(kind);
    }
    Redraw();
}

void OnReadoutAddItem() {
    int count = 0;
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        if (!hold.held()) return;
        count = Count();
        // The setup holds five rows.
        if (count >= kReadoutRowCount) return;
        // Only the count grows; the new row shows what its slot already holds. After a removal
        // that is the removed row, which OnReadoutRemoveItem parks there.
        gSetup.ReadoutCount = static_cast<uint8_t>(++count);
    }
    SetShownReadoutCount();
    if (count == 1) {
        gReadoutEditRow = 1;
        ReturnToMainColumn();
    } else {
        gReadoutEditRow = static_cast<uint8_t>(count);
        TakeCurrentRow();
    }
    Redraw();
}

void OnReadoutRemoveItem() {
    int count = 0;
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        if (!hold.held()) return;
        count = Count();
        const int row = Current();
        if (row < 0) return;
        ReadoutRow* rows = gSetup.ReadoutRows;
        // The removed row is saved before the later ones move over it, then put just past the new
        // end. Rows A B C with B removed become A C B with a count of 2, so adding a row next
        // brings B back.
        const ReadoutRow removed = rows[row];
        std::copy(rows + row + 1, rows + count, rows + row);
        rows[count - 1] = removed;
        gSetup.ReadoutCount = static_cast<uint8_t>(--count);
    }
    // The lower bound drops to 0 with no rows because std::clamp needs its lower bound not above
    // its upper one. Removing row 3 of 3 makes row 2 current.
    gReadoutEditRow = static_cast<uint8_t>(std::clamp<int>(gReadoutEditRow, count == 0 ? 0 : 1, count));
    SetShownReadoutCount();
    if (count == 0) ReturnToMainColumn();
    // Set ahead of the drawing calls, since the number of rows shown has changed.
    gTraceFullRedraw = 1;
    DrawReadoutRows();
    if (gMemoryViewOn.load() != 0 && gAcquisitionState != kAcqIdle) RedrawTraceView();
    // Another row now stands at the current number, so the working values are read again before
    // the menu is refreshed.
    TakeCurrentRow();
    RefreshMenuScreen();
}
