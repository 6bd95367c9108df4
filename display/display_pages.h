// The display page table and the trace view state the runtime sets up.
#pragma once
#include <cstddef>
#include <cstdint>

#include "acquisition/review_window.h"
#include "core/display_page.h"

// Points at the trace layout field of the setup.
extern uint8_t* gCurrentTraceLayout;

constexpr int kDisplayPageCount = 13;
constexpr int kFirstModulePage = 3;
// Channels a page slot may name (analog, special and function channels).
constexpr int kLastPageChannel = 243;

#pragma pack(push, 1)
// 3,440 bytes: the image GetAllDisplayPages hands out.
struct DisplayPageTable {
    DisplayPage Pages[kDisplayPageCount];
    int32_t CurrentPage;   // gCurrentDisplayPage
    int32_t LastPage;      // gLastDisplayPage
};
#pragma pack(pop)
static_assert(sizeof(DisplayPageTable) == 3440);

struct OsMutex;
extern DisplayPageTable gDisplayPages;
extern OsMutex* gDisplayPagesMutex;

// Start-up, after the setup is loaded: builds the pages of the installed
// modules, takes the custom pages from the setup, shows module A's page.
void InitDisplayPages();
// 0, or -1 when the lock was not obtained within 20 ms / not released.
int LockDisplayPages();
int UnlockDisplayPages();

// Copy-out getters. When the lock is not obtained they hand back an empty
// record (page number -1, every slot empty) rather than slots that may be
// stale, and cycling does not move.
DisplayPage* GetCurrentDisplayPage(DisplayPage* buffer);
DisplayPage* NextDisplayPage(DisplayPage* buffer);
DisplayPage* PrevDisplayPage(DisplayPage* buffer);
DisplayPageTable* GetAllDisplayPages(DisplayPageTable* buffer);

// Setters. 0 when done; -1 when refused (page, slot, channel or screen out
// of range, or a page that is not a custom page for the slot setters) or
// when a lock was not obtained, the table and the setup then unchanged.
int SetDisplayPageExtras(int page, const int32_t scaleChannels[kDisplayPageScreens]);
int SetDisplayPageSlot(int page, int channel, int slot);
int SetDisplayPageSlotAttribute(int page, int screen, int slot);
// Copies the custom pages of the setup back into the table; -1 without the lock.
int ReloadCustomDisplayPages();
// Copies a page record into the setup under gDataMutex; false when the
// mutex was not obtained (the setup is then unchanged).
bool StoreCustomPageInSetup(DisplayPage* destination, DisplayPage page);

// The page's name; "warning" for a page that has none.
void GetDisplayPageName(int page, char* text, size_t size);
int NextPageNumber(int page);
int PrevPageNumber(int page);

// Rebuilds the chart channel order and empties the plotted-channel list.
void ResetChartLabelOrder();
