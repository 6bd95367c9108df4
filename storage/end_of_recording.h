// The end-of-recording sequence: what follows the end of a run, one step per
// main-loop pass (the CSV line, the file or memory block finished, the
// optional save and replay, the re-arm, the views), so that no long file
// work runs on the tick.
#pragma once
#include <cstdint>

#include "acquisition/recording_state.h"
#include "platform/os/os_shared_word.h"

// The user's stop request as it was when step 1 ran.
extern uint8_t gStopRequestAtEnd;

// The writer's end of a file run (full file, full disk, disk error).
void StartEndOfRecordingSequence();
// Step 1 of a file run is due.
bool FileRunEndIsDue();
// Step 1 of a file run in three parts, so that the main loop gives the data
// lock back while the medium takes the run's last rows, the close, the
// header's trigger and the marker block. The take (under the lock) stops the
// writer taking rows and answers true; a run whose end cannot leave the lock
// ends there at once, as step 1 always did, and the take answers false: a
// text file, whose rows are formatted from the scales the screens change,
// and a writer that already ended on its status. The write touches only the
// writer's file, ring and counters, the markers and the path taken with
// them; the settle (under the lock again) says how it went and moves the
// sequence on.
bool TakeFileRunEnd();
void WriteFileRunEnd();
void SettleFileRunEnd();
// Under the data lock: a write of that end still out is waited for and
// settled. Whoever makes a new recording file or clears the markers calls
// it first, so that the old run's file, ring and markers stay the write's.
void FinishFileRunEndNow();
// Step 1; the acquisition start calls it when a step 1 is still pending.
void BeginRecordingStop();
void FinishMemoryRecording();
// The value the FIFO reader uses in place of samples while it substitutes.
int SubstituteSampleValue();
