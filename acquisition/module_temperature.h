// Module temperature: the cold junction of each module, measured one module
// per cycle and filtered.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

constexpr float kTemperatureNotInitialised = -50.0f;

extern float gModuleTemperature[10];
extern float gModuleTemperatureSum[10];
extern float gModuleTemperatureLast[10];
extern uint16_t gModuleTemperatureGlitches[10];
// Slow passes left before the cycle's next step; counted down by the tick.
extern SharedWord<uint16_t> gTemperatureCountdown;
// 1..7; 0 until the channels are first programmed.
extern uint8_t gTemperatureCycleState;
extern uint8_t gTemperatureModuleCursor;

void ResetModuleTemperatures();
void StartModuleTemperatureCycle();
// One step of the cycle.
void MeasureModuleTemperature();
// The temperature of sensor word s against reference word r.
float ModuleTemperatureFromWords(uint16_t sensor, uint16_t reference);
// An accepted or rejected reading of module m, through the filter.
void AcceptModuleTemperature(int module, float reading);
