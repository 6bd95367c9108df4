#include "remote/remote_services.h"

#include <ctime>

ClockTime gClockTime = {};
int16_t gClockTextDay = 1;
int16_t gClockTextMonth = 0;
int16_t gClockTextYear = 2000;
SharedWord<uint8_t> gModbusStopFlag = 0;

// Placeholders until the clock services are built: the clock is the host's.
void InitNtpSync() {}
void InitRtcI2cBus() {}
void LoadClockFromRtc() {}
// Until the clock texts are built, only the current date they keep.
void UpdateClockTexts() {
    ClockTime now{};
    GetClockTime(&now);
    gClockTextDay = now.day;
    gClockTextMonth = now.month;
    gClockTextYear = static_cast<int16_t>(1900 + now.years);
}

void GetClockTime(ClockTime* time) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    time->seconds = static_cast<int16_t>(local.tm_sec);
    time->minutes = static_cast<int16_t>(local.tm_min);
    time->hours = static_cast<int16_t>(local.tm_hour);
    time->day = static_cast<int16_t>(local.tm_mday);
    time->month = static_cast<int16_t>(local.tm_mon);
    time->years = static_cast<int16_t>(local.tm_year);
    time->milliseconds = static_cast<int16_t>(now.tv_nsec / 1000000);
}

void AdvanceClockMilliseconds(int) {}
ClockTime gAcquisitionStartTime = {};
void StampAcquisitionStartTime() { gAcquisitionStartTime = gClockTime; }
void NetworkShutdownHook() {}
