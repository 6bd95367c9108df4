// The three service windows: the adjustment window (factory coefficients,
// the way to the adjustment page, the demonstration mode), the window of a
// running adjustment with its progress bar, and the setting window of the
// battery coefficient or the minimum backlight.
#pragma once
#include <cstdint>

#include "platform/xaml/host_window.h"

class CustomUserControl;
struct UserControlClass;

// The factory coefficients restored on the main processing thread, then
// their text or the error text on the user-interface thread.
void RestoreFactoryCalibrationAction();
// Timers 6 and 5.
void OnEtalonnageProgressTimer(HostWindow* window, uint32_t id);
void OnReglageBatteryTimer(HostWindow* window, uint32_t id);
// The shown progress value of the running adjustment, -1 without the window.
int32_t EtalonnageProgressValue();

CustomUserControl* MakeWndAjustage(const UserControlClass& type);
CustomUserControl* MakeWndEtalonnage(const UserControlClass& type);
CustomUserControl* MakeWndReglage(const UserControlClass& type);
