#include "platform/fpga/fpga_device.h"

// First stand-in: a board without an FPGA. The simulated device replaces it.
void FpgaPowerOn() {}
bool FpgaPresent() { return false; }
uint16_t FpgaRead(uint32_t) { return 0xFFFF; }
void FpgaWrite(uint32_t, uint16_t) {}
