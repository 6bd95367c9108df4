// The calibre window (pop-up 38): span, centre and zero position of the
// F(t) page's selected channel, by steps or on the keypad; and the position
// window (pop-up 28) that puts the active channel's zero at the bottom, the
// middle or the top.
#pragma once
#include <cstdint>

#include "core/setup_record.h"

class CustomUserControl;
struct UserControlClass;

constexpr int32_t kCalibreWindow = 38;
constexpr int32_t kChannelPositionWindow = 28;

// The scale a channel had before its first change through the calibre
// window or the chart's zoom, which the toolbar's restore button puts back;
// gZoomSaved[c] 1 while channel c's scale differs from its backup.
extern uint8_t gZoomSaved[kChannelSlots];
extern float gZoomSavedSpan[kChannelSlots];
extern float gZoomSavedCentre[kChannelSlots];
extern int8_t gZoomSavedZero[kChannelSlots];

// The steps of the repeat buttons.
double SpanStepDown(double span);
double SpanStepUp(double span);
double CentreStepDown(double centre);
double CentreStepUp(double centre);

// Queues the commit of the setup and the application of gActiveChannel,
// each only when it is not waiting in the queue already: a held repeat
// button would otherwise fill the queue.
void QueueChannelApplyOnce();

CustomUserControl* MakeWndCalibre(const UserControlClass& type);
CustomUserControl* MakeWndPositionVoie(const UserControlClass& type);
