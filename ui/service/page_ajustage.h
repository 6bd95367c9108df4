// The adjustment and diagnostics page (page 12): the calibration words of
// the universal input or of the resistance references, the module records,
// what the next adjustment run adjusts, the battery and backlight service
// settings, a diagnostics summary and the reset of the usage counters.
#pragma once
#include <cstddef>
#include <cstdint>

class CustomUserControl;
struct UserControlClass;

// The diagnostics text: serial number, operating time, the two
// system-on-chip temperatures and one line per module.
void FormatDiagnosticsText(char* out, size_t size);
// Usage counters 0, 1 and 4 to zero, then the configuration and the
// counters written at once. Answers 0, the first write's error code, or
// 0xFFFFFFFF when the data lock stays busy (nothing reset).
uint32_t ResetUsageCounters();
// Reads the two sensors into gCpuTemperature and gSysTemperature; a sensor
// that cannot be read keeps its value.
void ReadSocTemperature();

CustomUserControl* MakePageAjustage(const UserControlClass& type);
