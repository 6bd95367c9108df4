// The cover page: the host's first content and the root grid "grdPgGarde"
// that every later page goes into. It shows the model, the channels, the
// version, the serial number and the start-up faults; five seconds after it
// is loaded its start-up timer runs the start-up actions and shows the
// start page of the setup.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/xaml/host_window.h"

class CustomUserControl;
struct UserControlClass;

constexpr uint32_t kTimerGardeStartup = 9;
constexpr uint32_t kGardeStartupMs = 5000;
// 1 while the start-up timer is armed.
extern uint8_t gGardeTimer;

CustomUserControl* MakePageGarde(const UserControlClass& type);
// The start-up timer's procedure.
void OnGardeStartupTimer(HostWindow* window, uint32_t id);
// The start-up fault summary as the cover shows it (at most 511
// characters); takes the low-battery mark.
void BuildGardeErrorSummary(char* out, size_t size);
