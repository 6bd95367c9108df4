// The screen configuration window (pop-up 33): how the chart pages look.
// Opened by the F(t) page's first tool-bar button; its exit button signals
// the opener's completion, the chart kind and the background colour show
// the chart page at once.
#pragma once
#include <cstdint>

#include "core/display_page.h"

class CustomUserControl;
struct UserControlClass;

constexpr int32_t kScreenConfigWindow = 33;

// The display page the window took as it loaded; the screen-position
// buttons change its per-slot screens.
extern DisplayPage gConfEcranPage;
// The slot whose screen the position buttons move, negative for none: -1 at
// every load, then the slot the position-channel window chooses.
extern int32_t gSelectedPositionSlot;
// The read-out row count remembered while the read-outs are switched off.
extern int32_t gSavedReadoutRowCount;

// The most chart screens the channels allow: with power analysis the shown
// items (a shown logic item not counted), else the recorded channels; never
// above 10.
int ScreenCountLimit();

CustomUserControl* MakeWndConfEcran(const UserControlClass& type);
