// The file recorder's calls from the runtime.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"
#include "storage/recording_writer.h"
#include "core/storage_media.h"

extern SharedWord<uint16_t> gRecordingOpenCountdown;
extern SharedWord<uint32_t> gRecordingStatusCountdown;
// The identity field of the recording-file header.
extern char gRecorderIdentity[50];

// The smallest sample limit of a record file: 1 in millions of samples, else
// the pre-trigger length (thousands of samples, low 16 bits).
uint16_t GetMinRecordingFileSize();
// The sample limit setting; in thousands of samples it never falls below the
// pre-trigger length, which the file must hold.
float GetRecordingFileSizeLimit();

// One step of the end-of-recording sequence.
void StepRecordingStop();
