// The remote control and network services, as the runtime starts and
// drives them.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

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
void NetworkShutdownHook();
