// The simulated carrier board: GPIO pins, the ADC's battery reading, the CPU
// clock targets and pin interrupts. Inputs (the power key, the model input)
// are set from outside, through the board socket or a test; outputs are
// driven by the program and can be read back.
#pragma once
#include <cstdint>
#include <string>

struct OsEvent;

// Module pin numbers the program uses.
constexpr int kPinPowerKey = 30;      // input, active low
constexpr int kPinPowerHold = 32;     // output; a pulse 1 then 0 cuts the power
constexpr int kPinModelInput = 134;   // input, 1 on the QES560

enum GpioDirection { kGpioInput = 0, kGpioOutput = 1 };

// Brings every pin back to its power-on state: inputs at level 1 (pulled
// up), no interrupts, ADC and clocks at their defaults.
void BoardReset();

void BoardSetPinDirection(int pin, GpioDirection direction);
GpioDirection BoardPinDirection(int pin);
void BoardSetPinAlternateFunction(int pin, int function, GpioDirection direction);
int BoardPinAlternateFunction(int pin);
void BoardSetPadSetting(int pin, int setting);
int BoardPadSetting(int pin);
// Level of a pin as the program reads it: an input gives the level set from
// outside, an output the level last driven.
int BoardReadPin(int pin);
// Drives an output; ignored for an input.
void BoardWritePin(int pin, int level);
// Number of level changes driven on an output since start (the power-hold
// pulse is seen as two).
uint32_t BoardPinWriteCount(int pin);

// What a simulated device wired to an output sees: `watcher` is called on
// every write of the pin while it is an output (a write of the level it
// already has included), with the level written, outside the board's lock so
// that the device may drive inputs in answer. One watcher per pin; nullptr
// detaches; BoardReset detaches all.
using BoardOutputWatcher = void (*)(int pin, int level);
void BoardAttachOutputWatcher(int pin, BoardOutputWatcher watcher);

// What the outside does to an input pin. Returns false when the pin is an
// output (it cannot be driven from outside).
bool BoardSetInputLevel(int pin, int level);

enum PinEdge { kEdgeRising = 1, kEdgeFalling = 2, kEdgeBoth = 3 };
// Signals `event` on every matching level change of an input.
bool BoardAttachPinInterrupt(int pin, PinEdge edge, OsEvent* event);
void BoardDetachPinInterrupt(int pin);

// ADC: channel 2 reads the battery through a divider of 10. A raw count is
// scale (microvolts) at the ADC input. Returns -1 for an unknown channel.
int BoardAdcRead(int channel);
uint32_t BoardAdcScaleMicrovolts(int channel);
void BoardSetBatteryMillivolts(uint32_t millivolts);
uint32_t BoardBatteryMillivolts();

// The system-on-chip's two temperature sensors, whole degrees Celsius:
// sensor 1 the system, 2 the CPU (board.json "soc", `soc cpu|sys C`).
// An unknown sensor reads false and leaves *celsius alone.
constexpr int kBoardSocSystemSensor = 1;
constexpr int kBoardSocCpuSensor = 2;
bool BoardReadSocTemperature(int sensor, int32_t* celsius);
void BoardSetSocTemperature(int sensor, int32_t celsius);

// CPU clock targets are recorded, not acted on.
void BoardSetClockScalingState(int state);
int BoardClockScalingState();
void BoardSetClockTarget(int clock, uint32_t value);
uint32_t BoardClockTarget(int clock);
