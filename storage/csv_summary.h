// The CSV summary: one line per finished recording on the SD card, the date
// and the value of each read-out of the chart page.
#pragma once
#include <cstddef>

// "\SD card\" + the name of "mathfile" (trailing blanks removed, made
// file-safe so that it cannot name another folder) + ".csv".
void BuildCsvFilePath(char* buffer, size_t size);
// With the option on and read-outs shown: the heading line when the file is
// new, then the line of the recording that just ended. A file that cannot be
// created, opened or written posts "Erreur disque".
void AppendCsvSummaryLine();
// A read-out's value text cut to its number ("12.5mV" reads 12.5); "0" when
// nothing of it is left.
void CutCsvValueText(char* text);
void DeleteCsvFile();
