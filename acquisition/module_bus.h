// The module bus: a two-wire bus to the input modules' serial memories,
// driven bit by bit through the module control word, and module detection.
#pragma once
#include <cstdint>

#include "core/module_record.h"
#include "acquisition/module_temperature.h"

// Module control word bits.
constexpr uint16_t kModuleSlotMask = 0x000F;
constexpr uint16_t kModuleTransfer = 1u << 12;
constexpr uint16_t kModuleDataDriven = 1u << 13;
constexpr uint16_t kModuleClock = 1u << 14;
constexpr uint16_t kModuleDataLevel = 1u << 15;

// Serial memory device addresses.
constexpr uint8_t kModuleMemoryWrite = 0xA0;
constexpr uint8_t kModuleMemoryRead = 0xA1;

// Results of ProbeInputModule.
enum ModuleProbeResult { kProbeNoAnswer = 0, kProbeValid = 1, kProbeBlank = 2, kProbeChecksumError = 3 };

constexpr int kProbeTries = 10;
constexpr int kWritePollLimit = 500;

extern uint16_t gModuleControlWord;
// modules x 20, or x 10 on the ten-input model.
extern int gInstalledChannels;
extern int gAnalogChannelLimit;

void DetectInputModules();
int ProbeInputModule(int slot);
// 0 written, 1 failed twice (calibration status bit of the module set).
int WriteModuleRecord(int slot);
// The 16-bit sum of the four record words.
uint16_t ModuleRecordChecksum(const ModuleRecord& record);
