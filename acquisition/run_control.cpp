#include "acquisition/run_control.h"

#include "core/saved_state.h"

uint8_t& gAcquisitionState = gSavedState.AcquisitionState;
uint8_t& gChartRunState = gSavedState.ChartRunState;

int32_t gSpeedIndex = 0;
int32_t& gAcqPeriodIndex = gSpeedIndex;

volatile uint8_t gRearmPending = 0;
volatile uint8_t gChartStopRequest = 0;
volatile uint8_t gPaperFault = 0;
volatile uint8_t gMemoryViewOn = 0;
volatile uint8_t gAcqBlockEnded = 0;
volatile uint16_t gPaperStatusWord = 0;

// Placeholders until run control and memory blocks are built: no run is
// ever started, so there is nothing to serve, stop or finalise.
void ServeManualStart() {}
void ServiceRunRequests() {}
void StopChartRun() {}
void StopAcquisition() { gAcquisitionState = 0; }
void StartLiveTraceAfterTrigger() {}
void FinalizeAcquisitionBlock() {}
void StepReviewLoad() {}
