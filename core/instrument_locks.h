// The instrument's locks and the shared words every layer reads: declared
// here, below every layer that takes them, so that none of those layers
// reaches up to the program's entry for them.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

struct OsMutex;
struct OsCriticalSection;

extern OsMutex* gDataMutex;
// gDataMutex guards the setup record, the saved state and everything derived
// from them (scales, channel programming, module records) as well as the
// records the tick rebuilds from each frame (raw frame, channel values and
// extremes). The tick takes it without waiting (a pass that finds it held
// leaves its records in the FIFO for the next one); every other thread holds
// it while it reads or writes them.
// The longest any thread waits for gDataMutex.
constexpr uint32_t kDataMutexWaitMs = 5000;
extern OsMutex* gUiActionMutex;
extern OsCriticalSection* gAcqMemoryLock;
extern OsCriticalSection* gDisplayBufferLock;
extern OsMutex* gMemoryBlockMutex;
extern OsMutex* gAlarmLatchMutex;
// 1 when the power key was held while the instrument started.
extern SharedWord<uint8_t> gResetRequest;
// 1 on the QES560 (ten inputs per module), 0 on the QES580.
extern SharedWord<uint32_t> gTenChannelVariant;
// Set once at shutdown; every worker loop ends when it sees it.
extern SharedWord<uint8_t> gQuitFlag;
// The battery reading as the power monitor filters it: the usage counters,
// the status bar and the service screen read it.
extern SharedWord<uint16_t> gBatteryFiltered;
