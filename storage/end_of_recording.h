// The end-of-recording sequence: what follows the end of a run, one step per
// main-loop pass (the CSV line, the file or memory block finished, the
// optional save and replay, the re-arm, the views), so that no long file
// work runs on the tick.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

// 0 nothing to do; 1 begin; 2 save the memory acquisition to a file; 3 chart
// replay; 4 close and re-arm; 5 final. The tick sets 1, the main loop steps.
extern SharedWord<uint8_t> gEndOfRecordingStep;
// The user's stop request as it was when step 1 ran.
extern uint8_t gStopRequestAtEnd;

// The writer's end of a file run (full file, full disk, disk error).
void StartEndOfRecordingSequence();
// Step 1; the acquisition start calls it when a step 1 is still pending.
void BeginRecordingStop();
void FinishMemoryRecording();
// The review window becomes the whole record.
void ResetReviewRange();
// The value the FIFO reader uses in place of samples while it substitutes.
int SubstituteSampleValue();
