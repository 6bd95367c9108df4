// FPGA bring-up: the register block and the presence of working hardware.
#pragma once
#include <cstddef>
#include <cstdint>

#include "acquisition/fpga_registers.h"
#include "platform/os/os_shared_word.h"

// Non-null once the register window is mapped. Registers are reached
// through ReadFpgaRegister and WriteFpgaRegister, never through it.
extern const volatile void* gFpgaRegs;
// 1 when no working FPGA is available (bitstream missing, or the version
// still out of range after loading).
extern SharedWord<uint8_t> gNoFpga;
// 1 in the same cases; 0 once a valid version was read.
extern uint8_t gFpgaNotLoaded;
// 1 when the version is still out of range after a load attempt.
extern uint8_t gFpgaFault;
extern SharedWord<uint16_t> gFpgaVersion;
// 1 when bit 1 of the input flags reads 0 (read once at start-up).
extern uint16_t gBoardVariantFlag;

constexpr uint16_t kFpgaVersionLowest = 70;
constexpr uint16_t kFpgaVersionHighest = 87;

// FPGA configuration pins and port.
constexpr int kPinFpgaDone = 23;
constexpr int kPinFpgaProgram = 25;
constexpr int kPinFpgaReady = 85;
constexpr int kFpgaSpiPort = 4;

// Bounds of the configuration handshake.
constexpr int kFpgaReadyPollLimit = 1000;        // polls of 1 ms
constexpr uint32_t kSpiTransmitTimeoutMs = 100;  // per word

extern const char kBitstreamPath[];

void InitFpga();
void SetUpFpgaBus();
void SetUpFpgaClocks();
// Sends the bitstream; the caller judges the outcome by the version register.
void LoadFpgaBitstream();
// The date, a blank and the time from the bitstream file's header; out is
// left untouched when the file cannot be read.
void GetBitstreamDateText(char* out, size_t size);
// 1 when the head device's image cannot be opened, else the player's result.
int LoadHeadXsvf();
