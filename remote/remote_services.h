// The remote control and network services, as the runtime starts and
// drives them.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

// A broken-down clock: month 0..11, years since 1900, milliseconds or -1.
struct ClockTime {
    int16_t seconds;
    int16_t minutes;
    int16_t hours;
    int16_t day;
    int16_t month;
    int16_t years;
    int16_t milliseconds;
};

extern ClockTime gClockTime;
// The current date kept by the clock texts (month 0..11, full year).
extern int16_t gClockTextDay;
extern int16_t gClockTextMonth;
extern int16_t gClockTextYear;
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
void InitWlan();
void InitNtpSync();
void ConfigureFtpServer();
void SelectUsbOtgDriver();
void LoadEthernetSettings();
void InitRtcI2cBus();
void LoadClockFromRtc();
void UpdateClockTexts();
void GetClockTime(ClockTime* time);
void AdvanceClockMilliseconds(int milliseconds);
void RaiseStandardEvent(uint8_t mask);
// Instrument events: 1 chart run, 32 run started, 128 trigger, 256 calibration.
void RaiseInstrumentEvent(uint32_t mask);
// The clock time at which the current acquisition started.
extern ClockTime gAcquisitionStartTime;
void StampAcquisitionStartTime();
void NetworkShutdownHook();
