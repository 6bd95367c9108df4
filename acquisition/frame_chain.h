// The members of the per-frame chain and of the slow pass that belong to
// the acquisition engine.
#pragma once
#include <cstdint>

#include "acquisition/frame_envelope.h"
#include "acquisition/function_channels.h"
#include "acquisition/pulse_inputs.h"
#include "acquisition/trigger_conditions.h"
#include "platform/os/os_shared_word.h"

void BufferTraceSample();
void AcquisitionTick();
void StepLearnedWaveform();

void UpdateAlarmOutputs();
void PublishFrameToStatusRecord();
void StepPeakHoldHistory();
void ServiceTriggerResetRequest();

// Set every 320 ms by the slow pass for the legacy trace routines.
extern SharedWord<uint8_t> gLegacy320msFlag;
