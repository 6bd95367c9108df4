// Storage media, file uses and folders: for now only what the file layer
// reads of them, the medium of the active file use and the USB key probe it
// rests on. Folders, labels, folder deletion and the menu items come later.
#pragma once
#include <cstddef>
#include <cstdint>

// The file use is SavedState::ActiveUse (byte 12); the medium choices (0 the
// SD card, 1 the USB key) are SetupRecord::RecordingMedium (byte 20100, use 1,
// recordings), SavedState::MediumChoice2 (byte 14, uses 2 and 3) and
// SavedState::MediumChoice1 (byte 13, use 0 and any other value).

// The count of present media starts from this base (the SD card counts).
extern uint8_t gMediaCountBase;
// 1 when the USB key's root exists, refreshed by every probe.
extern uint8_t gUsbKeyPresent;
// gMediaCountBase (the SD card, present from start-up) + gUsbKeyPresent.
extern uint8_t gMediaPresentCount;

// Probes the USB key's root (PathExists of gMediaRoots[1]); refreshes
// gUsbKeyPresent and gMediaPresentCount; 1 when the key is present.
uint8_t ProbeUsbDisk();
// The same probe, answering the presence only.
uint8_t IsUsbDiskPresent();
// The medium choice of the active file use (SavedState byte 12): use 1 the
// recording medium of the setup, uses 2 and 3 SavedState byte 14, any other
// use SavedState byte 13. A choice of the USB key while the key is absent (as
// probed now) is set back to the SD card in its byte and 0 is returned.
uint8_t GetActiveMedium();

// The folder text of the active file use (at most 255 characters; '\' at
// both ends once validated).
char* GetActiveFolderName();
// The folder text of a file use (1 recordings; 2, 3; 0 and any other).
char* GetFolderOfUse(uint8_t use);
// The active medium's root ("\SD card" or "\USB HD").
void CopyActiveMediumRoot(char* buffer);
// ValidateActiveFolder, then root + folder text.
void BuildActiveFolderPath(char* buffer);
// Cuts the active folder text back to its longest part that exists on the
// medium; a component "." or ".." ends it there. Fresh state (SavedState
// bytes 10-11 not 9876) empties every use's folder first.
void ValidateActiveFolder();
constexpr size_t kActiveFolderLabelSize = 32;
extern char gActiveFolderLabel[kActiveFolderLabelSize];
// Medium name + folder, shortened with ".." to the width.
void FormatActiveFolderLabel(char* buffer, size_t size, int width);
void UpdateActiveFolderLabel();
// 1 (and the no-disk message) when no medium at all is present.
uint8_t RequireUsbDisk();
void PostNoDiskMessage();
// Deletes a folder and everything under it; non-zero when the folder itself
// was removed.
int DeleteFolderTree(const char* path);
void StorageStartupStub();
