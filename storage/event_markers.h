// Event markers: a short text tied to the row being recorded when it was
// set, kept in a list during the run and stored as the record file's marker
// block.
#pragma once
#include <cstdint>

#include "storage/record_format.h"

extern MarkerRecord* gMarkers;
extern int32_t gMarkerCount;

void ClearMarkers();
// Appends a marker at gRecordWordIndex with the text of the saved state's
// MarkText; a failed resize empties the list and adds nothing.
void AddMarker();
// File mode with markers: the marker block at the end of the current record
// file, replacing an earlier one, and its size in bytes 60-63. The size is
// set only once the whole block is written; a part of a block is cut off.
// A text recording gets no block.
void WriteMarkersToRecordingFile();
// Whether the current record file takes a marker block, and that block
// written to the file at path: the two halves of the call above, for the
// end of a run that writes its file without the data lock.
bool RecordingFileTakesMarkers();
void WriteMarkerBlock(const char* path);
// The marker block of the review file, bounded by the file.
void ReadMarkersFromRecordingFile();
// The markers inside the reviewed window, as lines across the trace in the
// marker colour (their texts are not drawn: the legacy text layer is empty).
void DrawMarkersOnTrace();
// Paper output is not available: nothing calls it, nothing is printed.
void PrintDueMarkers();
