// The display sweep capture of the F(t) trace view at short time bases: one
// screen of rows around a display trigger, captured by the FPGA into the
// acquisition memory (hardware sweep) or by the trace ring row by row with a
// software trigger, and shown until the next sweep is complete. Variant A
// repeats with the setup's trigger; variant B takes one sweep and freezes.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

enum SweepState : uint8_t { kSweepStopped, kSweepArmed, kSweepReady, kSweepPostTrigger, kSweepComplete };

extern SharedWord<uint8_t> gDisplayTriggerChannel;
extern int8_t gDisplayTriggerLevel;
extern SharedWord<uint8_t> gDisplayTriggerEdge;
extern uint8_t gDisplayTriggerPosition;
extern SharedWord<uint16_t> gDisplayTriggerRaw;

extern SharedWord<uint8_t> gSweepMode;
extern SharedWord<uint8_t> gHwSweepActive;
extern SharedWord<uint8_t> gSweepState;
extern SharedWord<uint8_t> gSweepCaptured;
extern SharedWord<int16_t> gSweepPostRows;
extern SharedWord<uint16_t> gSweepPreCountdown;
extern SharedWord<uint16_t> gSweepTimeout;
extern SharedWord<uint8_t> gSweepSoftTrigger;
extern SharedWord<uint8_t> gSingleSweepState;
extern SharedWord<uint8_t> gSingleSweepCaptured;
extern SharedWord<int16_t> gSingleSweepPostRows;
extern uint16_t gSweepChannelMask;
extern uint8_t gSweepChannelCount;
extern uint32_t gSweepDeadline;

void LoadDisplayTriggerSettings();
void ArmDisplayTrigger();
void StartDisplayTriggerCapture();
void ProgramSweepCapture();
void StepSoftwareSweepTrigger();
void PollSweepCapture();
void LoadCapturedSweep();
void RestoreLastSweep();
void StopDisplayTriggerCapture();
void ArmSingleDisplayTrigger();
void StartSingleSweepCapture();
void ProgramSingleSweepCapture();
void StepSingleSweep();
void PollSingleSweepCapture();
// The capture state is shared: the user-interface thread arms and loads,
// the tick steps the software trigger.
// 1 while a sweep holds the ring: captured by hardware, complete, or
// waiting to be loaded. The time base then stores no rows.
bool SweepHoldsRing();
