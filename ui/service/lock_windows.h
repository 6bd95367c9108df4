// The supplementary settings window (key beep, recorder lock, electrical
// adjustment, brightness, start screen, Modbus server) and the lock window,
// which covers the screen until its button is pressed five times, each
// press within a second of the last.
#pragma once
#include <cstdint>

#include "platform/xaml/host_window.h"

class CustomUserControl;
struct UserControlClass;

// The screen-test marker, a file or folder on the USB key's root: with it
// the start-screen button shows the test pattern instead of the cover.
constexpr char kScreenTestMarker[] = "/usb hd/ecrandamiers";

extern uint32_t gLockCountdown;
extern uint32_t gUnlockPresses;

// The lock countdown from its start: ten ticks of timer 16.
void StartLockCountdown();
// Timer 16: the countdown, then the unlock presses' second.
void OnLockCountdownTimer(HostWindow* window, uint32_t id);
void OnUnlockTimer(HostWindow* window, uint32_t id);
// The remote lock and unlock on the user-interface thread.
void OpenLockWindowUnlessOpen();
void CloseLockWindow();

CustomUserControl* MakeWndSuppl(const UserControlClass& type);
CustomUserControl* MakeWndVerrouillage(const UserControlClass& type);
