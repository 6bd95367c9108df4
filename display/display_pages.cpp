/*
 * Keeps a table of display pages, each naming the channels in its slots, and hands out copies of
 * them under one page lock. Start-up fills the table: two custom pages come from the setup, the
 * others are computed from the input model and the module count. The getters step the shared
 * current page and copy it out, giving records marked with -1 when the lock cannot be had. Slot
 * changes go to custom pages only and are written through to the setup, taking the data lock
 * inside the page lock. InitDisplayPages has to run first, because it creates the page lock.
 */
#include "display/display_pages.h"

#include <cstdio>
#include <cstring>

#include "core/instrument_locks.h"
#include "core/module_record.h"
#include "core/setup_record.h"
#include "core/text_lookup.h"
#include "platform/os/os_sync.h"
#include "texts/text_tables.h"

uint8_t* gCurrentTraceLayout = nullptr;

DisplayPageTable gDisplayPages;
// Null until InitDisplayPages has filled the table; until then LockDisplayPages fails, so getters
// return empty records and setters return -1.
OsMutex* gDisplayPagesMutex = nullptr;

namespace {

constexpr uint32_t kPageLockWaitMs = 20;
constexpr int kSpecialInputsPage = 2;
constexpr int kLastPageNumber = kDisplayPageCount - 1;

bool IsCustomPage(int page) { return page == 0 || page == 1; }

// Any page other than 0 yields the second custom page, so callers check IsCustomPage first.
DisplayPage* SetupPageOf(int page) { return page == 0 ? &gSetup.CustomPage1 : &gSetup.CustomPage2; }

// What a getter hands back when it could not read the table.
void EmptyRecord(DisplayPage* page) {
    memset(page, 0, sizeof(*page));
    // 0 is a valid page and a valid channel, so -1 is what tells a failed read from a real record.
    page->PageNumber = -1;
    for (int slot = 0; slot < kDisplayPageSlots; ++slot) {
        page->SlotChannel[slot] = -1;
        page->SlotScreen[slot] = -1;
    }
    for (int screen = 0; screen < kDisplayPageScreens; ++screen) page->ScreenScaleChannel[screen] = -1;
}

// Channel of slot i on module page p.
int ModulePageChannel(int page, int slot, bool tenInputs) {
    const int module = page - kFirstModulePage;
    const int inputs = tenInputs ? 10 : 20;
    // Modules are 20 channels apart on both models, and the slots after the inputs take four
    // channels per module from 204 on. For module index 1, slot 3 gives 23; the first slot after
    // the inputs gives 208, which is slot 20 with twenty inputs and slot 10 with ten.
    const int channel = slot < inputs ? module * 20 + slot : 204 + 4 * module + (slot - inputs);
    // On the ten-input model the last module pages would name channels past
    // the function channels: those slots stay empty.
    return channel <= kLastPageChannel ? channel : -1;
}

void BuildModulePage(DisplayPage* page, int number, bool tenInputs) {
    memset(page, 0, sizeof(*page));
    page->PageNumber = number;
    for (int slot = 0; slot < kDisplayPageSlots; ++slot) {
        page->SlotChannel[slot] = ModulePageChannel(number, slot, tenInputs);
        page->SlotShown[slot] = 1;
    }
    for (int screen = 0; screen < kDisplayPageScreens; ++screen) page->ScreenScaleChannel[screen] = -1;
}

void BuildSpecialInputsPage(DisplayPage* page) {
    memset(page, 0, sizeof(*page));
    page->PageNumber = kSpecialInputsPage;
    for (int slot = 0; slot < kDisplayPageSlots; ++slot) page->SlotChannel[slot] = slot < 4 ? 200 + slot : -1;
}

// The chart screens of the setup a slot may be placed in.
int ChartScreenCount() {
    const int bands = gSetup.ChartLayout.BandCount;
    // A band count of 0 still counts as one screen, so screen 0 is accepted by
    // SetDisplayPageSlotAttribute whatever the layout.
    if (bands < 1) return 1;
    return bands < kDisplayPageScreens ? bands : kDisplayPageScreens;
}

// Changes one custom page under the page lock and stores it into the setup;
// when the setup cannot be written the table keeps its record too.
template <typename Change>
int ChangeCustomPage(int page, Change change) {
    // The page lock is held across the setup write, which then waits for the data lock. Code
    // needing both should take them in this order, or each side can block the other until a wait
    // runs out.
    if (LockDisplayPages() != 0) return -1;
    DisplayPage& record = gDisplayPages.Pages[page];
    // Kept so that a failed setup write can be undone before another thread gets the page lock and
    // sees the change.
    const DisplayPage before = record;
    change(record);
    int result = 0;
    if (!StoreCustomPageInSetup(SetupPageOf(page), record)) {
        record = before;
        result = -1;
    }
    UnlockDisplayPages();
    return result;
}

}  // namespace

// Writes the table without taking the page lock, so it must run while no other thread uses the
// pages. A repeated call rebuilds the table but keeps the existing mutex.
void InitDisplayPages() {
    const bool tenInputs = gTenChannelVariant != 0;
    int last = gModuleCount + 2;
    if (last > kLastPageNumber) last = kLastPageNumber;
    memset(&gDisplayPages, 0, sizeof(gDisplayPages));
    gDisplayPages.Pages[0] = gSetup.CustomPage1;
    gDisplayPages.Pages[1] = gSetup.CustomPage2;
    // The number is set from the table index, whatever the setup's copy holds.
    gDisplayPages.Pages[0].PageNumber = 0;
    gDisplayPages.Pages[1].PageNumber = 1;
    BuildSpecialInputsPage(&gDisplayPages.Pages[kSpecialInputsPage]);
    for (int page = kFirstModulePage; page <= last; ++page) BuildModulePage(&gDisplayPages.Pages[page], page, tenInputs);
    // Without a module there is no module page to show first.
    gDisplayPages.CurrentPage = last < kFirstModulePage ? last : kFirstModulePage;
    gDisplayPages.LastPage = last;
    if (gDisplayPagesMutex == nullptr) gDisplayPagesMutex = OsCreateMutex();
}

int LockDisplayPages() {
    if (gDisplayPagesMutex == nullptr) return -1;
    return OsWaitForMutex(gDisplayPagesMutex, kPageLockWaitMs) == kOsWaitSignaled ? 0 : -1;
}

int UnlockDisplayPages() {
    if (gDisplayPagesMutex == nullptr) return -1;
    return OsReleaseMutex(gDisplayPagesMutex) ? 0 : -1;
}

namespace {

// Moves the current page (under the lock) and copies it out.
template <typename Move>
DisplayPage* CopyCurrentPage(DisplayPage* buffer, Move move) {
    if (LockDisplayPages() != 0) {
        EmptyRecord(buffer);
        return buffer;
    }
    // The move works on the table's own index, so the step lasts for later callers too. It must
    // leave the index within 0 to LastPage, since the next line uses it unchecked. After a failed
    // lock the page has not moved.
    move(gDisplayPages.CurrentPage, gDisplayPages.LastPage);
    *buffer = gDisplayPages.Pages[gDisplayPages.CurrentPage];
    UnlockDisplayPages();
    return buffer;
}

}  // namespace

DisplayPage* GetCurrentDisplayPage(DisplayPage* buffer) {
    return CopyCurrentPage(buffer, [](int32_t&, int32_t) {});
}

DisplayPage* NextDisplayPage(DisplayPage* buffer) {
    // Wraps at the last page in use: with LastPage 5, page 5 is followed by 0.
    return CopyCurrentPage(buffer, [](int32_t& current, int32_t last) { current = current + 1 > last ? 0 : current + 1; });
}

DisplayPage* PrevDisplayPage(DisplayPage* buffer) {
    return CopyCurrentPage(buffer, [](int32_t& current, int32_t last) { current = current - 1 < 0 ? last : current - 1; });
}

DisplayPageTable* GetAllDisplayPages(DisplayPageTable* buffer) {
    if (LockDisplayPages() != 0) {
        for (DisplayPage& page : buffer->Pages) EmptyRecord(&page);
        buffer->CurrentPage = -1;
        buffer->LastPage = -1;
        return buffer;
    }
    *buffer = gDisplayPages;
    UnlockDisplayPages();
    return buffer;
}

int SetDisplayPageExtras(int page, const int32_t scaleChannels[kDisplayPageScreens]) {
    if (page < 0 || page > kLastPageNumber) return -1;
    // All entries are checked before the lock is taken, so one bad channel leaves the whole page
    // unchanged; -1 is accepted.
    for (int screen = 0; screen < kDisplayPageScreens; ++screen) {
        if (scaleChannels[screen] < -1 || scaleChannels[screen] > kLastPageChannel) return -1;
    }
    if (LockDisplayPages() != 0) return -1;
    // Changes the table only. For a custom page the setup receives these values with the next
    // successful slot change, which stores the whole record.
    memcpy(gDisplayPages.Pages[page].ScreenScaleChannel, scaleChannels, sizeof(int32_t) * kDisplayPageScreens);
    UnlockDisplayPages();
    return 0;
}

// Channel -1 empties the slot.
int SetDisplayPageSlot(int page, int channel, int slot) {
    if (!IsCustomPage(page) || slot < 0 || slot >= kDisplayPageSlots) return -1;
    if (channel < -1 || channel > kLastPageChannel) return -1;
    return ChangeCustomPage(page, [&](DisplayPage& record) { record.SlotChannel[slot] = channel; });
}

int SetDisplayPageSlotAttribute(int page, int screen, int slot) {
    if (!IsCustomPage(page) || slot < 0 || slot >= kDisplayPageSlots) return -1;
    if (screen < -1 || screen >= ChartScreenCount()) return -1;
    return ChangeCustomPage(page, [&](DisplayPage& record) { record.SlotScreen[slot] = screen; });
}

int ReloadCustomDisplayPages() {
    if (LockDisplayPages() != 0) return -1;
    gDisplayPages.Pages[0] = gSetup.CustomPage1;
    gDisplayPages.Pages[1] = gSetup.CustomPage2;
    UnlockDisplayPages();
    return 0;
}

// Returns false with the setup untouched when the data lock is not obtained in time.
bool StoreCustomPageInSetup(DisplayPage* destination, DisplayPage page) {
    OsMutexLock lock(gDataMutex, kDataMutexWaitMs);
    if (!lock.held()) return false;
    memcpy(destination, &page, sizeof(page));
    return true;
}

void GetDisplayPageName(int page, char* text, size_t size) {
    if (text == nullptr || size == 0) return;
    const bool tenInputs = gTenChannelVariant != 0;
    const char* name = "warning";
    // Declared outside the branches because name still points to it at the final copy; the longest
    // text, such as A1-A20, takes 7 bytes with its terminator.
    char moduleName[8];
    if (page == 0) {
        name = Tr(kTxtPageCustom1);
    } else if (page == 1) {
        name = Tr(kTxtPageCustom2);
    } else if (page == kSpecialInputsPage) {
        name = Tr(kTxtPageSpecialInputs);
    } else if (tenInputs && page >= kFirstModulePage && page <= kLastPageNumber) {
        const char letter = static_cast<char>('A' + page - kFirstModulePage);
        snprintf(moduleName, sizeof(moduleName), "%c1-%c10", letter, letter);
        name = moduleName;
    } else if (!tenInputs && page >= kFirstModulePage && page <= kLastPageNumber) {
        const char letter = static_cast<char>('A' + page - kFirstModulePage);
        snprintf(moduleName, sizeof(moduleName), "%c1-%c20", letter, letter);
        name = moduleName;
    }
    snprintf(text, size, "%s", name);
}

// Wraps over the full table size, not LastPage, so it can return a page for which no module is
// fitted.
int NextPageNumber(int page) { return (page + 1) % kDisplayPageCount; }
int PrevPageNumber(int page) { return page - 1; }

