#include "acquisition/fpga_bringup.h"

#include "acquisition/sample_fifo.h"

namespace {
// Ordinary memory behind the register block until the simulated FPGA exists.
uint16_t gPlaceholderRegisters[8192 / 2];
}  // namespace

volatile uint16_t* gFpgaRegs = gPlaceholderRegisters;
uint8_t gNoFpga = 1;
uint16_t gFpgaVersion = 0;
uint8_t gFpgaFault = 0;
uint16_t gBoardVariantFlag = 0;

// Placeholder until the FPGA bring-up is built: no working FPGA is found,
// which puts the instrument in demonstration mode.
void InitFpga() {
    gNoFpga = 1;
    gDemoMode = 1;
}
