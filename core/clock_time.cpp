/*
 * Converts system time into the clock record and stamps the acquisition start.
 */
#include "core/clock_time.h"

#include "core/instrument_locks.h"
#include "platform/os/os_sync.h"

ClockTime gClockTime = {};
ClockTime gAcquisitionStartTime = {};
SharedWord<uint8_t> gClockMillisecondsValid = 0;

void ClockTimeFromDateTime(const OsDateTime& at, ClockTime* time) {
    time->seconds = at.second;
    time->minutes = at.minute;
    time->hours = at.hour;
    time->day = at.day;
    // The record counts months from 0 and years from 1900: January 2024 is stored as month 0,
    // years 124.
    time->month = at.month - 1;
    time->years = at.year - 1900;
    time->milliseconds = at.milliseconds;
}

void GetClockTime(ClockTime* time) {
    OsDateTime now{};
    OsGetSystemTime(&now);
    ClockTimeFromDateTime(now, time);
    // Overwrites the system clock's milliseconds, which the formatted texts then leave out.
    if (gClockMillisecondsValid == 0) time->milliseconds = -1;
}

void StampAcquisitionStartTime() {
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    GetClockTime(&gAcquisitionStartTime);
}
