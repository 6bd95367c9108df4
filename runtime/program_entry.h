// Program entry: the board's inputs and outputs, the model, the FPGA, the
// global locks, then the start-up and the user-interface loop.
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
// 1 when the power key was held while the instrument started.
extern SharedWord<uint8_t> gResetRequest;
// 1 on the QES560 (ten inputs per module), 0 on the QES580.
extern SharedWord<uint32_t> gTenChannelVariant;

int WinMain(uintptr_t instance, uintptr_t previousInstance, const char* commandLine, int showCommand);
uintptr_t ShowSplashWindow(uintptr_t instance, int showCommand);
// Swaps in a replacement render plug-in once, when one was copied in.
void SwapRenderPlugin();
