// The words a run and its recording hand each other: the run reads whether
// the writer took its file, sets the row countdown and the end of the run,
// and the record key reads whether a data stream is open.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/os/os_shared_word.h"

// 0 idle; 1 file created, writer not started; 2 writing; 3 the stop
// condition fired (nothing more is taken, what is buffered is written).
extern SharedWord<uint8_t> gFileWriterState;
// The countdown of frames to the writer's next per-frame row.
extern SharedWord<int32_t> gRecordDecimation;
// 0 nothing to do; 1 begin; 2 save the memory acquisition to a file; 3 chart
// replay; 4 close and re-arm; 5 final; 6 a file run's begin, writing its
// file without the data lock. The tick sets 1, the main loop steps.
extern SharedWord<uint8_t> gEndOfRecordingStep;
extern std::atomic<uint8_t> gStreaming;
