// Copies of a file or a whole folder between the SD card and the USB key,
// stepped once per main-loop pass, one chunk at a time, so that a copy of
// many megabytes never holds up the recorder or the user interface.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/os/os_shared_word.h"

constexpr uint32_t kCopyChunkBytes = 498000;

// 0 idle, 1 open the next file, 2 copy one chunk, 3 next entry of a folder
// copy, 4 finished.
extern uint8_t gCopyState;
// Set by the file pages: 1 when the selection is a file, 0 a folder.
extern uint8_t gCopySingleFile;
// The next entry of the folder walk, counted from 1.
extern int32_t gCopyEntryIndex;
extern int16_t gCopySkipCount;
// Bytes of the current file still to copy, and its size.
extern int64_t gCopyRemaining;
extern int64_t gCopyTotal;
// 0-99 percent of the current file; the user interface reads it.
extern SharedWord<uint8_t> gCopyProgress;

// Deferred actions: copy gCurrentFilePath (file or folder) to the root of
// the USB key or of the SD card. Refused while a run, a recording or an
// export is going.
void StartCopyToUsbKey();
void StartCopyToSdCard();
// One step of a running copy (main loop), whole, with the data lock held.
void StepFileCopy();
// The same in three steps, so that the main loop gives the data lock back
// while the media read and write: the take and the settle run under the
// lock, the run without it, touching only the copy's own files and block.
// The take ends a finished copy itself (no medium is touched) and answers
// true when a step is to run; the settle publishes the step's status and
// posts its message.
bool TakeFileCopyStep();
void RunFileCopyStep();
void SettleFileCopyStep();
// Stops a running copy; its unfinished file is deleted.
void CancelFileCopy();
// The entry of the walk of root numbered n (from 1): each folder's entries
// in listing order, a folder's contents right after it. 0 none, 1 a file,
// 2 a folder; relative gets its path below root ("\SUB\NAME").
int FindNthCopyEntry(const char* root, int32_t n, char* relative, size_t size);
void PrepareNextCopyEntry();
