// The file manager of the drawn menu: the files of one folder of the SD
// card or the USB key, filtered by kind and sorted newest first, with the
// items that enter a folder, load, copy, paste and delete. Only menu records
// and the drawn touch path reach the page; the touch screen's file window
// replaces it. FreeFileLists and RestartDisplayIfFileListOpen find nothing
// to do while the list was never built.
#pragma once
#include <cstddef>
#include <cstdint>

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

#pragma pack(push, 1)
struct FileListEntry {
    char name[32];          // without extension, at most 16 characters
    uint8_t kind;
    uint8_t tooLong;        // 1: the name was cut to 16 characters
    uint8_t reserved34[2];
    uint64_t writeTime;     // 100-ns units since 1601
    uint8_t reserved44[4];
    uint64_t size;
};
#pragma pack(pop)
static_assert(sizeof(FileListEntry) == 56);
static_assert(offsetof(FileListEntry, kind) == 32);
static_assert(offsetof(FileListEntry, writeTime) == 36);
static_assert(offsetof(FileListEntry, size) == 48);

constexpr int kFileListSlots = 1000;
constexpr int kFileListMaxEntries = 999;
constexpr int kFolderFileSlots = 22;    // 1,232 bytes
constexpr int kFolderFileMaxEntries = 20;
constexpr int kListedNameLength = 16;
constexpr int kMaxFoundNameLength = 24;
constexpr size_t kCopySourceSize = 261;   // a whole file path

struct FileListState {
    uint16_t count;
    uint16_t first;          // first shown entry
    uint16_t cursorRow;
    uint16_t rowsPerPage;    // even
    uint16_t folderFileCount;
    uint8_t folderView;
    uint8_t filterKind;
    uint8_t chosenFilter;
    uint8_t selectedKind;
    uint8_t copyPending;
    char copySource[kCopySourceSize];
    int64_t freeSpace;       // -1 unknown
};
extern FileListState gFileListState;
// Null until the list is built.
extern FileListEntry* gFileList;
extern FileListEntry* gFolderFiles;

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
void FreeFileLists();
int RestartDisplayIfFileListOpen(int value);
