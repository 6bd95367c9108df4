#include "core/instrument_locks.h"

#include "platform/os/os_sync.h"

// Made before any thread of the program runs, so that every thread that
// reads the shared records (the board socket's among them, which starts
// before WinMain) finds the lock that guards them.
OsMutex* gDataMutex = OsCreateMutex();
// Made by WinMain before it starts the system's threads.
OsMutex* gUiActionMutex = nullptr;
OsCriticalSection* gAcqMemoryLock = nullptr;
OsCriticalSection* gDisplayBufferLock = nullptr;
// Made by the main loop's start, before its thread runs.
OsMutex* gMemoryBlockMutex = nullptr;
OsMutex* gAlarmLatchMutex = nullptr;
SharedWord<uint8_t> gResetRequest = 0;
SharedWord<uint32_t> gTenChannelVariant = 0;
SharedWord<uint8_t> gQuitFlag = 0;
SharedWord<uint16_t> gBatteryFiltered = 0;
