// Program entry: the board's inputs and outputs, the model, the FPGA, then
// the start-up and the user-interface loop. The global locks it makes are
// declared in core/instrument_locks.h.
#pragma once
#include <cstdint>

int WinMain(uintptr_t instance, uintptr_t previousInstance, const char* commandLine, int showCommand);
uintptr_t ShowSplashWindow(uintptr_t instance, int showCommand);
// Swaps in a replacement render plug-in once, when one was copied in.
void SwapRenderPlugin();
