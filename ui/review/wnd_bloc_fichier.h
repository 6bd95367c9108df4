// The block and file read window (pop-up 39): a memory block of the stored
// acquisition chosen for review, a recording opened for review through the
// file window, or the data now reviewed written to a new data file.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/os/os_shared_word.h"

class CustomUserControl;
struct UserControlClass;

constexpr int32_t kBlockFileWindow = 39;
// The data-file use of the file window and of the file layer.
constexpr uint8_t kDataFileUse = 2;
// The one-shot timer that carries on a write once the file window is gone.
constexpr uint32_t kTimerWriteAnswer = 29;

// The memory block chosen for review, counted from 1; kept between uses.
// The user-interface thread sets it, the main loop's block selection
// reads it.
extern SharedWord<uint8_t> gReviewBlockNumber;

// The path of the data file to write: base (folder and name, without
// extension) and ".Rec" in power-analysis mode, else ".rec". False, with
// out untouched, when the whole path does not fit in size.
bool BuildDataFilePath(const char* base, bool analysisMode, char* out, size_t size);

// Main-loop actions: the review of block gReviewBlockNumber; the export of
// the reviewed data into the path the window chose, once the existing file
// of that name is deleted (replace) or straight away. A deletion that fails
// posts the disk error and writes nothing.
void SelectReviewBlockAction();
void ExportReviewedDataAction();
void ReplaceAndExportReviewedDataAction();

CustomUserControl* MakeWndBlocFichier(const UserControlClass& type);
