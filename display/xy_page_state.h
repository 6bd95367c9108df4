// State of the XY page that outlives the page object. The plot size is read
// by the trace view's layout on whichever thread lays it out; the rest lives
// on the user-interface thread.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

struct OsMutex;

constexpr int kXyPageId = 9;
constexpr int kXySlotCount = 24;

// Side in pixels of the square plot; 0 between a size change and the next
// geometry pass.
extern SharedWord<float> gXyPlotSize;
// Guards gXyPageChannelSlots; created by the first set-up, kept after.
extern OsMutex* gXyPageMutex;
// The 24 slot channels (-1 empty) of the display page shown, then its number.
extern int32_t gXyPageChannelSlots[kXySlotCount + 1];
extern int32_t gXyTileCount;
extern uint8_t gXyCursorsShown;
extern int32_t gXyCursorChannel;
extern int32_t gXyReadoutTicks;
extern float gXyMeasureLineX;
extern float gXyMeasureLineY;
extern float gXyMeasurePanelMargin[4];
extern uint8_t gXyComputingShown;

