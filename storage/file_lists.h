// The file manager's lists of one folder's entries, built by the menu page
// and freed by whatever takes the files from under it: a recording that
// starts, a copy that opens its source. FreeFileLists and
// RestartDisplayIfFileListOpen find nothing to do while the list was never
// built.
#pragma once
#include <cstddef>
#include <cstdint>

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

void FreeFileLists();
// Restarts the display while the list is built; answers value either way.
int RestartDisplayIfFileListOpen(int value);
