// The instrument's clock record: the time every text, file header and
// event stamp is taken from, read from the system clock that the clock chip
// (rtc_clock.h) sets.
#pragma once
#include <cstdint>

#include "platform/os/os_clock.h"
#include "platform/os/os_shared_word.h"

// A broken-down clock, the layout of the standard calendar time followed by
// milliseconds. Weekday, day of year and daylight flag are present and not
// used.
struct ClockTime {
    int32_t seconds;
    int32_t minutes;
    int32_t hours;  // 0..23
    int32_t day;    // 1..31
    int32_t month;  // 0..11
    int32_t years;  // since 1900
    int32_t weekday;
    int32_t dayOfYear;
    int32_t daylight;
    int32_t milliseconds;  // 0..999, or -1 for none (0xFFFF in the low 16 bits)
};
static_assert(sizeof(ClockTime) == 40);

// Guarded by gDataMutex.
extern ClockTime gClockTime;
// The clock time at which the current acquisition started.
extern ClockTime gAcquisitionStartTime;
// 1 while the frame chain's time-code input is synchronised. The board has
// no time-code input, so it stays 0 and the clock shows no milliseconds.
extern SharedWord<uint8_t> gClockMillisecondsValid;

void GetClockTime(ClockTime* time);
// The clock record of a calendar date and time, milliseconds included.
void ClockTimeFromDateTime(const OsDateTime& at, ClockTime* time);
void StampAcquisitionStartTime();
