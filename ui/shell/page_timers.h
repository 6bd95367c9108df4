// The window timers of the user interface, all set on the host window by
// their fixed ids, and the pause of the page timers around a pop-up
// window's opening and closing.
#pragma once
#include <cstdint>

#include "platform/xaml/host_window.h"

constexpr uint32_t kTimerStatusRefresh = 2;
constexpr uint32_t kTimerFtRefresh = 10;
constexpr uint32_t kTimerPopupClose = 17;
constexpr uint32_t kTimerPopupOpen = 18;

// Sets or kills a timer on gMainWindow. Before the host window is shown a
// timer waits and is armed when it is (ArmWaitingUiTimers). True when set,
// respectively when the timer existed.
bool SetUiTimer(uint32_t id, uint32_t periodMs, HostTimerProc proc);
bool KillUiTimer(uint32_t id);
// Arms what waited for the host window; called when it is shown.
void ArmWaitingUiTimers();

// One flag per paused id, in the order 2, 3, 4, 11, 10, 13, 14, 8, 25.
constexpr int kPausedPageTimerCount = 9;
extern int32_t gPausedPageTimers[kPausedPageTimerCount];
void PausePageTimers();
void ResumePageTimers();

// The procedure that serves timer id for its owner, so that a timer paused
// by a pop-up transition comes back to the screen that armed it. Null for
// the ids the table does not hold (the multimeter page's and the lock
// windows' timers, whose procedure depends on the class shown, are never
// paused).
HostTimerProc PageTimerProcedure(uint32_t id);
