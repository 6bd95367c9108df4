// The FPGA's register block: 16-bit registers addressed by byte offset, and
// the two calls every access goes through.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t kFpgaRegAlarmOutputs = 0;
constexpr size_t kFpgaRegBuzzer = 2;
constexpr size_t kFpgaRegBacklight = 4;
constexpr size_t kFpgaRegSpecialMode = 6;          // 6, 8, 10, 12: special inputs 200..203
constexpr size_t kFpgaRegTemperatureStrobe = 14;
constexpr size_t kFpgaRegActivity = 18;
constexpr size_t kFpgaRegConfigRange = 32;
constexpr size_t kFpgaRegSharedData = 34;          // select word, or the module control word
constexpr size_t kFpgaRegConfigSlot = 36;
constexpr size_t kFpgaRegSlotCount = 38;           // slots in the scan list, minus 1
constexpr size_t kFpgaRegRestart = 40;
constexpr size_t kFpgaRegModuleBusEnable = 42;
constexpr size_t kFpgaRegModuleLatch = 44;
constexpr size_t kFpgaRegSingleChannel = 46;
// The sample clock: the sampling-period index of a frame-paced run (19 and
// up); the FPGA starts the scan list on each of its ticks, so that every
// sample of the run holds one conversion of each input taken one period
// after the one before. Codes below 19 leave the scan free-running.
constexpr size_t kFpgaRegSampleClock = 48;
constexpr size_t kFpgaRegEndProgrammingA = 50;
constexpr size_t kFpgaRegEndProgrammingB = 52;
constexpr size_t kFpgaRegConfigAveraging = 54;
constexpr size_t kFpgaRegConfigStrobe = 56;
constexpr size_t kFpgaRegVersion = 64;
constexpr size_t kFpgaRegTemperatureRef = 66;
constexpr size_t kFpgaRegTemperatureSensor = 68;
constexpr size_t kFpgaRegFifoData = 72;
constexpr size_t kFpgaRegFifoStatus = 74;
constexpr size_t kFpgaRegInputFlags = 76;

// Bits of the FIFO status register.
constexpr uint16_t kFifoStatusEmpty = 1u << 0;
constexpr uint16_t kFifoStatusFault = (1u << 1) | (1u << 2);

// Bits of the input flags register.
constexpr uint16_t kInputFlagModuleData = 1u << 0;
constexpr uint16_t kInputFlagBoardVariant = 1u << 1;

uint16_t ReadFpgaRegister(size_t byteOffset);
void WriteFpgaRegister(size_t byteOffset, uint16_t value);
