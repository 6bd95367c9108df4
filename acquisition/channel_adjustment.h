// The channel adjustment procedure: the unit measures its own zero offsets
// and gains of every calibre, its resistance references and the cold-junction
// offset of module A, with known signals at the inputs, and leaves the
// user's setup as it was.
#pragma once
#include <cstdint>

// Adjustment procedure selected: 0 calibre offsets and gains, 1 nothing,
// 2 module temperature, 3 one resistance reference; 255 = none.
extern uint8_t gAdjustMode;
// The channel under adjustment, 0..199.
extern uint8_t gAdjustChannel;
// 0 all valid channels, 1 the one channel.
extern uint8_t gAdjustSingleChannel;
// Mode 0: 0 the offsets of all calibres, k + 1 the gain of calibration word
// k; mode 3: the reference 0..7.
extern uint8_t gAdjustSelection;
// Degrees Celsius at which module A's cold-junction offset is zero.
extern float gReferenceTemperature;
// Steps that needed all their tries, or could not run, in the last run.
extern uint32_t gAdjustFailures;

// Runs the procedure for the stored mode, channel and selection; on return
// the setup has been restored and applied again.
void RunAdjustmentProcedure();

// The zero tolerance of calibration word k, in display-scale counts.
int AdjustTolerance(int k);

// For tests: every settling wait of the procedure goes to this function
// instead of sleeping (nullptr restores the sleep).
using AdjustmentWait = void (*)(uint32_t ms);
void SetAdjustmentWaitForTest(AdjustmentWait wait);
