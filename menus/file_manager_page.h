// The file manager of the drawn menu: the files of one folder of the SD
// card or the USB key, filtered by kind and sorted newest first, with the
// items that enter a folder, load, copy, paste and delete. Only menu records
// and the drawn touch path reach the page; the touch screen's file window
// replaces it. The lists themselves are storage/file_lists.h.
#pragma once
#include <cstddef>
#include <cstdint>

#include "storage/file_lists.h"

// Kinds of a listed name.
enum FileKind : uint8_t {
    kFileKindConfig = 0,      // .cnf
    kFileKindRecord = 1,      // .rec, .REC
    kFileKindRecordMixed = 2, // .Rec
    kFileKindList = 3,        // .lst
    kFileKindText = 4,        // .txt
    kFileKindBitmap = 6,      // .bmp
    kFileKindFolder = 7,
    kFileKindOther = 8,
};
// Filters of the list; 0 the folder view.
enum FileFilter : uint8_t {
    kFileFilterFolders = 0,
    kFileFilterConfig = 1,
    kFileFilterRecords = 2,
    kFileFilterBitmaps = 3,
    kFileFilterBitmapsCopy = 4,
};

constexpr int kListedNameLength = 16;
constexpr int kMaxFoundNameLength = 24;

// Kind of a file name: ".rec"/".REC" 1 and ".Rec" 2 by exact case, then
// ".txt", ".lst", ".cnf" and ".bmp" whatever their case; anything else 8.
uint8_t ClassifyFileName(const char* name);
// Reads the active folder into the lists (the folder view when the chosen
// filter is 0): at most 999 entries; filtered views newest first.
void BuildFileList();
// Steps of -1/+1 move the cursor within the page, or the page at its edge;
// other steps move by a page less one row in their direction.
void ScrollFileList(int step);
// The entry under the cursor; null when the list is empty.
const FileListEntry* SelectedFileEntry();
// The free space of the active medium, "libres sur" after it; also stored
// as the list's free space.
void FormatFreeSpaceText(char* buffer, size_t size);
// A touch at gTouchX, gTouchY on the list (menu state 4): a row is
// selected; the selected row is opened (a folder in the folder view, else
// "Charger"). Outside the rows, or with no row height, nothing.
void OnFileListTouch();
// "Charger" on the selected entry.
void LoadSelectedFile();
// "Copier" in a bitmap view on the USB key: the selected file becomes the
// copy source and the other medium is shown.
void MarkSelectedFileForCopy();
// "Coller": the copy source into the shown folder. A source that is its
// own target is refused; a failed or short write removes the partial
// target and reports the disk error.
void PasteCopiedFile();
// "Effacer" (empty 0) or "Vider" (empty 1) confirmed on the selected entry;
// ".." never removes or empties a medium's root.
void DeleteSelectedEntry(int empty);
// "Aller vers": into the selected folder, or up one level on "..".
void EnterSelectedFolder();
// The page: its column of items for the chosen filter, the list, menu state 4.
void ShowFileManagerPage(uint8_t filter);
// The other medium's folder in the list (the medium choice of the active
// file use flips); the list is built again.
void SwitchFileManagerMedium();
// 1 while the file manager picks a file for another page: the keyboard's
// text items then edit plain texts. Nothing sets it here.
extern uint8_t gFileManagerSelection;
// The file manager's completion, the "Valider" of the overwrite question:
// deletes gCurrentFilePath and saves the configuration under that name
// again, or on the trace screen starts the export into it.
void ConfirmFileOverwrite();
