// The four message windows: the question or warning (pop-up 7, which as
// the power-off question closes itself after a countdown), the error
// (16), the information (17) and the progress window (50). Each shows the
// text its entry point of message_services.h left in its buffer.
#pragma once
#include <cstdint>

#include "platform/xaml/host_window.h"

class CustomUserControl;
struct UserControlClass;

// Countdown ticks elapsed since the question opened, 0 to 11.
extern int32_t gAttentionSeconds;
// The open question and progress window, for their timers; null when none
// is open. Neither holds a reference: a window clears its own on removal.
extern CustomUserControl* gAttentionWindow;
extern CustomUserControl* gProgressWindow;

constexpr uint32_t kTimerProgress = 12;
constexpr uint32_t kTimerAttentionCountdown = 23;
constexpr uint32_t kAttentionCountdownMs = 1000;
constexpr uint32_t kProgressPeriodMs = 33;
// The question closes itself at this tick, answered no.
constexpr int32_t kAttentionLastTick = 11;

// True for a message window (7, 16, 17) or the progress window (50) whose
// text its caller left empty: such a window is not opened, since it would
// stand empty on the screen (the information window without its button,
// and the progress window without an owner to close it, could not even be
// left).
bool IsMessageWindowWithoutText(int32_t id);

void OnAttentionCountdownTimer(HostWindow* window, uint32_t id);
void OnProgressTimer(HostWindow* window, uint32_t id);

CustomUserControl* MakeWndAttention(const UserControlClass& type);
CustomUserControl* MakeWndErreur(const UserControlClass& type);
CustomUserControl* MakeWndInfo(const UserControlClass& type);
CustomUserControl* MakeWndAbort(const UserControlClass& type);
