// The configuration page (page 3): language, backlight delay, clock,
// remote screen, supplementary options, firmware update, the reset, load
// and save of the whole configuration, the network address and the four
// alarm outputs with a summary of each alarm's condition.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/xaml/host_window.h"

class CustomUserControl;
struct UserControlClass;
struct ClockTime;

constexpr uint32_t kTimerConfigClock = 4;
constexpr uint32_t kConfigClockPeriodMs = 25;

// The two clock lines of the page: the time (12-hour with "AM"/"PM" when
// twelveHour is non-zero) and the date with its month name in dateOrder
// (0 day first, 1 month first, 2 year first). At most size bytes.
void FormatConfigClock(const ClockTime& time, int twelveHour, int dateOrder, char* out, size_t size);
// One alarm's summary from the setup (the caller holds gDataMutex); an
// unknown kind leaves out as it is.
void FormatAlarmSummary(int alarm, char* out, size_t size);
// A step of the backlight delay (SavedState bytes 15, 16): index 3 down,
// 4 up, any other nothing.
void StepBacklightDelay(int index);
// "Extinction lumière écran : 10 min", or ": Sans" while dimming is off.
void FormatBacklightDelay(char* out, size_t size);

// Timer 4.
void OnConfigClockTimer(HostWindow* window, uint32_t id);
// The network caption again (the network windows call it).
void RefreshConfigNetworkText();
// The wired adapter's address from the platform's adapter list into
// gDhcpAddressText: the first address of the Ethernet adapter "AX88772B1";
// "0.0.0.0" when none is found; unchanged when the list cannot be had.
void ReadEthernetAdapterAddress();

CustomUserControl* MakePageConfig(const UserControlClass& type);
