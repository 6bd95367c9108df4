// The record-data writer: every block of an output file (record files, text
// and CSV exports, the setup copy) is written here, so that a failed or
// short write always ends in the status that names its cause.
#pragma once
#include <cstdint>

// Bytes written since the flash store was last flushed by the writer.
extern uint32_t gExportByteCount;

// The status of a failed write: 7 for a full disk, 2 for a write-protected
// medium, 3 for any other error.
uint8_t RecordingStatusForError(uint32_t error);
// Writes the block to gRecordingFile. When the status is 1 and the write
// fails, the status becomes that of the error (7 when it wrote less without
// one); answers the bytes written.
uint32_t WriteExportData(const void* data, uint32_t byteCount);
// The marker block of the record file; the harmonics text file of power
// analysis is never open in this system.
void WriteRecordingTrailer();
