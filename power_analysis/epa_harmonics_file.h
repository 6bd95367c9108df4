// The harmonics text file beside a power-analysis recording: a heading,
// then a line a print period with the date, the time and, per exported
// input, its fundamental and the levels of ranks 2 to 50. Tab-separated
// cells, CR LF, Windows-1252, readable as a table by spreadsheets.
#pragma once
#include <cstdint>

#include "core/file_layer.h"

constexpr int kEpaExportFlags = 21;

extern uint8_t gHarmonicExported[kEpaExportFlags];
extern uint8_t gHarmonicsExportActive;
extern uint32_t gHarmonicsCountdown;
extern DataFileHandle gHarmonicsFile;

// The harmonics file's path for a record path: the file name's extension
// replaced by "txt". False when the file name has no extension, or when the
// record is itself the text file of that name.
bool BuildHarmonicsFilePath(const char* recordPath, char* path, int size);
void SelectExportedHarmonicInputs();
void OpenHarmonicsTextFile();
// Called on every slow pass of the tick: the line is formatted and left
// for the main loop, so that the tick never waits on the card.
void WriteHarmonicsTextLine();
// Writes what waits and closes the file. During the main loop's write of
// the file the close is that write's to finish, once the lock is back.
void CloseHarmonicsTextFile();
// The main loop's write of the waiting text with the data lock given back:
// the take (under the lock) answers true when text waits, the write runs
// without the lock and touches only the taken text and file, the settle
// (under the lock) ends a close asked for meanwhile.
bool TakeHarmonicsText();
void WriteHarmonicsText();
void SettleHarmonicsText();
// The three at once, with the lock held.
void WriteWaitingHarmonicsText();
