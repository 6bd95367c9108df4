#include "display/display_pages.h"

uint32_t gTraceLength = 1000;
uint8_t* gCurrentTraceLayout = nullptr;
double gReviewScale = 1e9;
double gReviewWindowStart = 0.0;
double gReviewWindowLength = 1e9;

// Placeholder until the display page table is built.
void InitDisplayPages() {}
