// The date and time window (pop-up 3): the clock's time and date by steps,
// the 12/24-hour form, the date order and the NTP synchronisation. The
// fields follow the running clock until a time or date step is touched;
// leaving writes the shown time to the clock chip only when a field was
// stepped.
#pragma once
#include <cstdint>

#include "core/clock_time.h"
#include "platform/xaml/host_window.h"

class CustomUserControl;
struct UserControlClass;

constexpr int32_t kTimeWindow = 3;
constexpr uint32_t kTimerTimeWindowClock = 26;
constexpr uint32_t kTimeWindowClockMs = 500;
// The clock chip's two BCD year digits hold 2000 to 2099.
constexpr int kFirstClockYear = 2000;
constexpr int kLastClockYear = 2099;

// What the window shows and will write. The window writes it under
// gDataMutex (its 500 ms refresh may still run while the action reads it).
extern ClockTime gEditedClock;

// The steps of the window on a clock record, by the stepping button's index
// in its grid: hours, minutes, seconds (1-2, 4-5, 7-8) wrap; day and month
// wrap, the year stays within the chip's years; the day is then lowered to
// the length of its month. Other indexes change nothing.
void StepEditedTime(ClockTime* time, int index);
void StepEditedDate(ClockTime* time, int index);
// "+3" for offsets of 1 and more, "0", "-5".
void FormatHourOffset(int32_t offset, char* out, size_t size);

void OnTimeWindowClockTimer(HostWindow* window, uint32_t id);

CustomUserControl* MakeWndTime(const UserControlClass& type);
