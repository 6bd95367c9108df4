#include "acquisition/sample_fifo.h"

uint16_t gRawFrame[kRawFrameWords] = {};
uint16_t* gLogicWordPointer = &gRawFrame[kLogicWordIndex];
volatile uint8_t gSetupApplied = 0;
volatile uint8_t gDemoMode = 0;

// Placeholder until the FIFO reader is built. The setup is never applied
// yet, so no frame is produced.
void AcquirePass() {
    if (gSetupApplied == 0) return;
}
