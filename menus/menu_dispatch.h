// Keys and touches on the drawn menu screen: a soft key selects, toggles,
// steps or runs its item, the step keys change the selected item's value,
// and a touch is routed by the state of the screen. Nothing in the
// instrument delivers a key or a touch here.
#pragma once
#include <cstdint>

#include "menus/menu_model.h"

void DispatchMenuKey(int position, int down);
// Unless no menu page or the toolbar page is open.
void DispatchMenuKeyIfMenuShown(int position);
// For a two-choice item: 0 becomes 1, anything else 0, then its handler;
// 1 when it toggled.
int ToggleMenuChoice(int index);
void StepMenuValueUp();
void StepMenuValueDown();
void RunMenuItem(const MenuItem* item);
void MapSoftKeyToRow(int code);
void DispatchStepKey(int code);
// A page's own steps: keys 1232 and 2256 (direction +1, -1) and the list
// keys 1248 and 4304 (previous, next entry); null on pages without them.
using MenuStepHook = void (*)(int direction);
extern MenuStepHook gPageStepHook;
extern MenuStepHook gPageListHook;
void DispatchKeyboardKey(int code);
// The touch at gTouchX, gTouchY.
void OnSoftKeyTouch(int down);
void OnMenuColumnTouch();
void DispatchLegacyTouch(int down);
// The option and service page that key 144 opens is not on this screen.
void ShowOptionServicePage();

// The trace header of the drawn trace screen: its band and the display
// action of each fifth of it, which the trace pages install.
struct TraceHeaderBand {
    uint8_t shown;
    int16_t top;
    int16_t bottom;
};
extern TraceHeaderBand gTraceHeader;
extern MenuHandler gTraceHeaderActions[5];
// The fifth of the band under x (0..4), -1 outside it.
int TraceHeaderPart(int x, int y);
void OnTraceHeaderTouch();

// Saves the settings files while the battery is low (smoothed value at most
// 9500), then makes the stop question the pending message.
void AskStopRecorder();
