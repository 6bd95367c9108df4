// For tests only: the register block replaced by the test's own functions,
// which see every write and answer every read. nullptr for both restores
// the FPGA device.
#pragma once
#include <cstdint>

using FpgaReadHook = uint16_t (*)(uint32_t byteOffset);
using FpgaWriteHook = void (*)(uint32_t byteOffset, uint16_t value);
void SetFpgaAccessForTest(FpgaReadHook read, FpgaWriteHook write);
