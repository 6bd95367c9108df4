// The recording's answers to the acquisition's calls (acquisition/recording_hook.h).
#pragma once

#include <cstdint>

// Registers every RecordingCall and RecordingSourceWord as the acquisition
// memory's recording reader; start-up calls it before any thread runs.
void RegisterRecordingCalls();
// The RAM copy (source 1) is the file recorder's buffer, read at the low 32
// bits of the index (0 past its end or without a buffer); a recording file
// open for review (source 2) is read through the record reader.
uint16_t RecordingSourceWord(uint8_t source, uint64_t index);
