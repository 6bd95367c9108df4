// The name of the CSV summary file, kept in "mathfile" of the configuration
// folder: exactly its 10 bytes, no terminator.
#pragma once

constexpr int kCsvFileNameLength = 10;
extern char gCsvFileName[kCsvFileNameLength + 1];

// Opens "mathfile" for reading and writing (created empty when absent) and
// reads up to 10 bytes of it into the name; byte 10 is always NUL.
void LoadMathFile();
// Replaces "mathfile" with the 10 bytes of the name; errors are ignored.
void SaveMathFile();
