// The start-up of the instrument: files, hardware, threads and services.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

// The application folder; every device and setup file lives there.
extern char gConfigFolder[16];
// Set once at shutdown; every worker loop ends when it sees it.
extern SharedWord<uint8_t> gQuitFlag;

void StartSystem();
void LoadStartupState();
void StartModbusThread();
void StopModbusServer();
