// Data streaming to file: while no acquisition runs, the slow pass copies
// one sample of each chart channel into a ring at the stream period and the
// main loop writes what has accumulated to a record file.
//
// The ring has one producer (the tick, which advances the write index) and
// one consumer (the main loop, which advances the read index).
#pragma once
#include <atomic>
#include <cstdint>

#include "acquisition/recording_state.h"
#include "platform/os/os_shared_word.h"

// Captures lost because the main loop had not written the ring in time.
extern SharedWord<uint32_t> gStreamOverruns;

// The record key's question: file mode, no analysis, the stream switch on,
// a sampling index the acquisition memory need not take, nothing running.
bool StreamingApplies();
void StartStreamingToFile();
void CaptureStreamSample();
void FlushStreamBuffer();
// The same in three parts, so that the main loop gives the data lock back
// while the medium takes the captures. The take (under the lock) answers
// whether there are captures to write and takes them; the write touches only
// them and the stream's file; the settle (under the lock again) keeps the
// medium's error and moves the read index on.
bool TakeStreamFlush();
void WriteStreamFlush();
void SettleStreamFlush();
// Waits for a write of those parts still out and settles it, before the
// stop closes the file and frees the ring.
void StopStreamingToFile();
void BuildStreamFileName();
