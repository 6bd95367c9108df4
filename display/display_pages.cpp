#include "display/display_pages.h"

#include "display/display_page.h"

uint32_t gTraceLength = 1000;
uint8_t* gCurrentTraceLayout = nullptr;
double gReviewScale = 1e9;
double gReviewWindowStart = 0.0;
double gReviewWindowLength = 1e9;

// Placeholder until the display page table is built.
void InitDisplayPages() {}

int gChartSlotCount = 244;

void ResetCustomDisplayPages(DisplayPage pages[2]) {
    for (int page = 0; page < 2; ++page) {
        DisplayPage& p = pages[page];
        p.PageNumber = page;
        for (int slot = 0; slot < kDisplayPageSlots; ++slot) {
            p.SlotChannel[slot] = -1;
            p.SlotShown[slot] = 1;
            p.SlotScreen[slot] = -1;
        }
        for (int screen = 0; screen < kDisplayPageScreens; ++screen) p.ScreenScaleChannel[screen] = -1;
        p.PageFlag = 1;
    }
}

