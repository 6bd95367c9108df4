// The states of a memory or file run and every transition between them:
// start, arming, waiting for the trigger, the trigger, the post-trigger part
// and the stop. gAcquisitionState itself lives in the saved state.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

enum AcquisitionState : uint8_t {
    kAcqIdle = 0,
    kAcqArmed = 1,
    kAcqRunning = 2,
    kAcqPostTrigger = 3,
    kAcqStopRequest = 4,
};

// Words per stored sample (recorded channels, the logic word; at least 1).
extern uint8_t gWordsPerSample;
// Channels per sample of the run last set up or of the record read for
// review: 0 before either, at least 1 after.
extern SharedWord<uint8_t> gRunChannelCount;
// 1 when triggers wait until the pre-trigger part is full.
extern uint8_t gInhibitPretrigger;
// Set when a run returns to Idle; the recording stop completes and clears it.
extern uint8_t gUserStopped;
extern uint8_t gStoppedBeforeTrigger;
extern uint8_t gForcedTriggerAtStop;
extern uint8_t gLiveTraceAtTrigger;
extern uint8_t gLiveTraceUpdates;
// Set by every trigger of a run, cleared when a run is set up.
extern SharedWord<uint8_t> gAcquisitionTriggered;
// The write position at the trigger.
extern uint64_t gTriggerPosition;
// The controller's trigger offset (write position - trigger position), for
// the recording header.
extern uint32_t gHwTriggerOffset;
// The run event code of the status banner: 2 after the trigger.
extern uint8_t gRunEventCode;

void StartAcquisition();
void SetUpAcquisitionRun(uint8_t fromStart);
// The 200 Hz step of memory and file runs.
void RunAcquisitionStateMachine();
void PollMemoryModeState();
void OnTrigger();
void ForceTrigger();
void StartStopAcquisition();
void EnableSampleStorage();
