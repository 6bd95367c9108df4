// FPGA bring-up: the register block and the presence of working hardware.
#pragma once
#include <cstddef>
#include <cstdint>

// The FPGA's block of 16-bit registers, addressed by byte offset.
extern volatile uint16_t* gFpgaRegs;
extern uint8_t gNoFpga;
extern uint16_t gFpgaVersion;
extern uint8_t gFpgaFault;
// 1 when bit 1 of the input flags reads 0 (read once at start-up).
extern uint16_t gBoardVariantFlag;

constexpr size_t kFpgaRegBuzzer = 2;
constexpr size_t kFpgaRegBacklight = 4;
constexpr size_t kFpgaRegInputFlags = 76;

inline uint16_t ReadFpgaRegister(size_t byteOffset) { return gFpgaRegs[byteOffset / 2]; }
inline void WriteFpgaRegister(size_t byteOffset, uint16_t value) { gFpgaRegs[byteOffset / 2] = value; }

void InitFpga();
