// The text form of a recording: three heading lines, then one line of
// physical values per row, TAB-separated, CR LF at each end.
#pragma once
#include <cstddef>
#include <cstdint>

// The heading lines into buffer; answers their length. Leaves the recorded
// set and logic decision as BuildRecordingHeader does.
uint32_t BuildRecordingTextHeading(char* buffer, size_t size);
// One row as its text line (without CR LF).
void FormatRecordingTextRow(const uint16_t* row, int32_t rowNumber, char* line, size_t size);
// A value text ending in a unit prefix gets its power of ten instead
// ("12.5m" reads "12.5E-3"), so that a spreadsheet takes it as a number.
void PrefixAsPowerOfTen(char* text, size_t size);
// Writes the rows of byteCount raw bytes from words as text lines; answers
// the raw bytes consumed (0 when a write failed).
uint32_t WriteRecordingTextRows(const uint16_t* words, uint32_t byteCount);
