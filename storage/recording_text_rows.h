// The text form of a recording: three heading lines, then one line of
// physical values per row, TAB-separated, CR LF at each end.
#pragma once
#include <cstddef>
#include <cstdint>

#include "storage/record_format.h"

// The heading lines of rows of that shape into buffer; answers their length.
uint32_t BuildRecordingTextHeading(const RecordingRowShape& shape, char* buffer, size_t size);
// One row of the ring in that shape (its columns in channel order, then the
// logic word) as the text line of row gTextRowCounter (without CR LF); the
// counter grows.
void FormatRecordingTextRow(const RecordingRowShape& shape, const uint16_t* row, char* line, size_t size);
// Writes the rows of byteCount raw bytes from words as text lines; answers
// the raw bytes consumed (0 when a write failed).
uint32_t WriteRecordingTextRows(const RecordingRowShape& shape, const uint16_t* words, uint32_t byteCount);
