#include "remote/remote_services.h"

#include <ctime>

ClockTime gClockTime = {};
SharedWord<uint8_t> gModbusStopFlag = 0;

// Placeholders until the clock services are built: the clock is the host's.
void InitNtpSync() {}
void InitRtcI2cBus() {}
void LoadClockFromRtc() {}
void GetClockTime(ClockTime* time) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    time->seconds = local.tm_sec;
    time->minutes = local.tm_min;
    time->hours = local.tm_hour;
    time->day = local.tm_mday;
    time->month = local.tm_mon;
    time->years = local.tm_year;
    time->milliseconds = static_cast<int32_t>(now.tv_nsec / 1000000);
}

void AdvanceClockMilliseconds(int) {}
ClockTime gAcquisitionStartTime = {};
void StampAcquisitionStartTime() { gAcquisitionStartTime = gClockTime; }
void NetworkShutdownHook() {}
