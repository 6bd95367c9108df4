// The remote control and network services, as the runtime starts and
// drives them.
#pragma once
#include <cstdint>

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
// The error of the current remote command (RemoteError).
extern uint8_t gRemoteError;
extern SharedWord<uint16_t> gSetupUploadCountdown;
extern SharedWord<uint8_t> gModbusStopFlag;
// 1 when the FTP server's root is the application folder.
extern uint8_t gFtpOnFlash;

void ProcessRemoteCommands();
void ApplyPendingRemoteState();
void StartRemoteLink();
uint32_t ModbusServerThread(void* arg);
void CloseModbusListener();
// 0, or the WLAN service's error when it cannot be opened or list its interfaces.
uint32_t InitWlan();
void InitNtpSync();
void ConfigureFtpServer();
void SelectUsbOtgDriver();
void LoadEthernetSettings();
void InitRtcI2cBus();
// Reads the chip into gClockTime and sets the system clock from it. A chip
// that does not answer, or registers that name no time (bad BCD, month 0 or
// over 12, day 0, ...), leave the system clock as it is and gClockTime
// following it, are said on standard error, and give false.
bool LoadClockFromRtc();
// The clock texts (clock_texts.h) from gClockTime.
void UpdateClockTexts();
void GetClockTime(ClockTime* time);
void AdvanceClockMilliseconds(int milliseconds);
void RaiseStandardEvent(uint8_t mask);
// Instrument events: 1 chart run, 32 run started, 128 trigger, 256 calibration.
void RaiseInstrumentEvent(uint32_t mask);
// The one bit of the register no other event uses: a recording ended by
// its medium rather than by its own end or the user's stop.
constexpr uint32_t kRunEndedByMediumEvent = 16;
// The clock time at which the current acquisition started.
extern ClockTime gAcquisitionStartTime;
void StampAcquisitionStartTime();
void NetworkShutdownHook();
