// Program entry: the board's inputs and outputs, the model, the FPGA, the
// global locks, then the start-up and the user-interface loop.
#pragma once
#include <cstdint>

struct OsMutex;
struct OsCriticalSection;

extern OsMutex* gDataMutex;
// The longest any thread waits for gDataMutex.
constexpr uint32_t kDataMutexWaitMs = 5000;
extern OsMutex* gUiActionMutex;
extern OsCriticalSection* gAcqMemoryLock;
extern OsCriticalSection* gDisplayBufferLock;
// 1 when the power key was held while the instrument started.
extern volatile uint8_t gResetRequest;
// 1 on the QES560 (ten inputs per module), 0 on the QES580.
extern uint32_t gTenChannelVariant;

int WinMain(uintptr_t instance, uintptr_t previousInstance, const char* commandLine, int showCommand);
uintptr_t ShowSplashWindow(uintptr_t instance, int showCommand);
// Swaps in a replacement render plug-in once, when one was copied in.
void SwapRenderPlugin();
