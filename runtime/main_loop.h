// The main-loop thread: every slow job of the instrument that is not
// user-interface work, one bounded step per pass.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

struct OsEvent;

extern OsEvent* gMainLoopEvent;
extern SharedWord<uint8_t> gMainLoopNoWait;
extern SharedWord<uint8_t> gHousekeepingRequest;
extern SharedWord<uint8_t> gLiveTraceCheck;
// Passes the main loop has made to their end, for the board's status: work a
// pass picks up (a queued commit, a remote state) is done two passes later.
extern SharedWord<uint64_t> gMainLoopPasses;

void StartMainLoopThread();
uint32_t MainLoopThread(void* arg);
void MainLoopStep();
// The step chain of a pass, run with the data lock held; false when the lock
// could not be had again after a step that gave it back while a medium
// worked (the recording's write, a file copy's chunk): the pass ends there.
bool MainProcessingSteps();
// Step 9, the recording's write: the rows are taken and their outcome settled
// under the data lock, and the medium writes them with the lock given back,
// so that a slow card stalls neither the tick, which takes the lock without
// waiting, nor the user interface's setters, which wait for it. False when
// the lock could not be had again; the next pass settles the write first.
bool WriteRecordingDataStep();
void RunPeriodicHousekeeping();
