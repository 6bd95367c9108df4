// The creation of the output file (gRecordingFile of the file layer): a
// recording, an export, a copy. It checks the free space of the medium the
// file goes to, and waits for the end of the last run still being written.
#pragma once
#include <cstdint>

#include "core/file_layer.h"

// The file use that checks the free space of the medium the path names.
constexpr int kFileUsePathMedium = -1;
// Creates the output file into gRecordingFile after checking the free space
// of the medium: file use 1 (recordings) the setup's recording medium, 0 the
// active file use's medium, kFileUsePathMedium the path's own. path nullptr: gCurrentFilePath. The outcome is
// gRecordingStatus (1: the file is open and empty; 3 the free space cannot be
// queried; 7 no free space; 4 the file cannot be created). Returns the result
// of the last CreateDataFile, 0 when none was tried.
uint32_t CreateRecordingFile(int fileUse, const char* path = nullptr);
