// The display page record. Two custom pages are
// stored byte for byte in the setup record (offsets 23,540 and 23,804), so
// this is also a file layout (little-endian).
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kDisplayPageSlots = 24;
constexpr int kDisplayPageScreens = 10;

#pragma pack(push, 1)

// 264 bytes.
struct DisplayPage {
    int32_t PageNumber;                              // 0..12
    int32_t SlotChannel[kDisplayPageSlots];          // channel of each slot, -1 empty
    uint8_t SlotShown[kDisplayPageSlots];            // 1 = shown
    int32_t PageFlag;                                // 1 when a custom page is emptied
    int32_t SlotScreen[kDisplayPageSlots];           // chart screen of the slot, -1 automatic
    int32_t ScreenScaleChannel[kDisplayPageScreens]; // channel whose scale a screen shows, -1 its first
};

#pragma pack(pop)

static_assert(sizeof(DisplayPage) == 264);
static_assert(offsetof(DisplayPage, PageNumber) == 0);
static_assert(offsetof(DisplayPage, SlotChannel) == 4);
static_assert(offsetof(DisplayPage, SlotShown) == 100);
static_assert(offsetof(DisplayPage, PageFlag) == 124);
static_assert(offsetof(DisplayPage, SlotScreen) == 128);
static_assert(offsetof(DisplayPage, ScreenScaleChannel) == 224);

// Number of channel slots the chart labels cover. The setup's validation
// sets it back before the power analysis narrows it to its items.
extern int gChartSlotCount;
// Empties custom pages 0 and 1 (every slot empty and shown, automatic
// screens, the page flag set) into pages[0] and pages[1]. It needs no lock:
// the setup's defaults are also set before the page table exists.
void ResetCustomDisplayPages(DisplayPage pages[2]);
