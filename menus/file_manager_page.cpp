/*
 * Lists the setups, records, bitmaps or folders of the active medium and loads, copies, pastes or
 * deletes the selected one. ShowFileManagerPage sets the filter, has BuildFileList read the folder
 * into gFileList and gFolderFiles, fills the key column and installs DrawFileList as the page
 * callback. The key handlers and OnFileListTouch then act on the entry at first + cursorRow in
 * gFileListState. Listed names have lost their extension, so BuildEntryPath rebuilds the full path
 * from folder, name and kind before a file is touched. Building the list frees the old one, so
 * entry pointers do not survive it.
 */
#include "menus/file_manager_page.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "core/legacy_drawing.h"
#include "core/melody_request.h"
#include "core/saved_state.h"
#include "core/setup_files.h"
#include "core/setup_record.h"
#include "core/string_utils.h"
#include "storage/trace_export.h"
#include "core/ui_command.h"
#include "display/display_controls.h"
#include "menus/configuration_actions.h"
#include "menus/menu_layout.h"
#include "menus/menu_model.h"
#include "core/reject_if_running.h"
#include "core/setting_actions.h"
#include "platform/fs/instrument_fs.h"
#include "storage/file_copy.h"
#include "core/file_layer.h"
#include "storage/record_reader.h"
#include "storage/recording_writer.h"
#include "storage/recording_status.h"
#include "core/storage_media.h"
#include "texts/text_tables.h"

uint8_t gFileManagerSelection = 0;

namespace {

// One read of the paste loop; it must not exceed kCopyBufferSize, as the loop does not check it
// against the buffer.
constexpr size_t kCopyChunk = 100000;
constexpr size_t kCopyBufferSize = 120000;
// Also the limit used when writing into the buffer that GetActiveFolderName returns, so that
// buffer has to be at least this long.
constexpr size_t kFolderTextSize = 256;
constexpr uint8_t kTopLevelMelody = 3;
// Seconds from the start of 1601, where Windows file times begin, to the start of 1970, where Unix
// times begin.
constexpr int64_t kUnixToFileTimeSeconds = 11644473600LL;
constexpr uint8_t kTraceScreen = 11;
constexpr int kFolderFilesPerLine = 3;
constexpr int kFolderFileColumns = 30;
constexpr const char* kFtpTemporary = "FTPD.tmp";
constexpr const char* kConfigExtensionText = ".cnf";

MenuCursor gFileManagerCursor = {};

void PostText(TextEntry entry) { PostUiCommand(kUiCommandErrorText, Tr(entry)); }

std::string Lower(const char* text) {
    std::string lower = text;
    // tolower is undefined for negative values, which a plain char above 127 can be; hence the
    // cast through unsigned char.
    for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return lower;
}

bool Accepts(uint8_t filter, const char* name, uint8_t kind) {
    const char* dot = strrchr(name, '.');
    const std::string extension = dot != nullptr ? Lower(dot) : std::string();
    switch (filter) {
        case kFileFilterConfig: return kind == kFileKindConfig || kind == kFileKindList;
        case kFileFilterRecords: return extension == ".rec" || extension == ".txt";
        case kFileFilterBitmaps:
        case kFileFilterBitmapsCopy: return kind == kFileKindBitmap;
        default: return false;
    }
}

// Turns a found name into a list entry. A null found leaves size and time at zero, as for the
// \"..\" entry, which does not come from the folder listing.
void FillEntry(FileListEntry* entry, const char* name, uint8_t kind, const FsEntry* found) {
    memset(entry, 0, sizeof(*entry));
    std::string stem = name;
    // The extension's dot is the last one: a name with dots of its own is
    // loaded again under its whole name.
    const size_t dot = stem.rfind('.');
    // \"a.b.rec\" is listed as \"a.b\". Folders keep their dots, \"..\" would otherwise shrink to
    // \".\", and a name whose single dot comes first would become empty.
    if (kind != kFileKindFolder && stem != ".." && dot != std::string::npos && dot != 0) stem.resize(dot);
    if (stem.size() > kListedNameLength) {
        stem.resize(kListedNameLength);
        // A cut name no longer identifies its file, so the entry is marked and BuildEntryPath
        // refuses it.
        entry->tooLong = 1;
    }
    // No terminator is copied; the memset above provides it, which needs a name array longer than
    // kListedNameLength.
    memcpy(entry->name, stem.data(), stem.size());
    entry->kind = kind;
    if (found != nullptr) {
        entry->size = found->size;
        // Counted in units of 100 nanoseconds from 1601, hence ten million to the second.
        // FormatEntryRow undoes both steps.
        entry->writeTime = static_cast<uint64_t>(found->modifiedUnix + kUnixToFileTimeSeconds) * 10000000ULL;
    }
}

// Newest first: the newest remaining entry is swapped into each place.
void SortNewestFirst() {
    for (int i = 0; i + 1 < gFileListState.count; ++i) {
        int newest = i;
        for (int j = i + 1; j < gFileListState.count; ++j) {
            if (gFileList[j].writeTime > gFileList[newest].writeTime) newest = j;
        }
        if (newest != i) std::swap(gFileList[i], gFileList[newest]);
    }
}

// The reverse of ClassifyFileName, needed because FillEntry strips the extension. The case of the
// extension may change on the way: RUN.TXT is rebuilt as RUN.txt.
const char* ExtensionOf(uint8_t kind) {
    switch (kind) {
        case kFileKindConfig: return ".cnf";
        case kFileKindRecordMixed: return ".Rec";
        case kFileKindList: return ".lst";
        case kFileKindText: return ".txt";
        case kFileKindBitmap: return ".bmp";
        case kFileKindFolder: return "";
        default: return ".rec";   // .rec, .REC and the other spellings the record view lists
    }
}

// Folder path + name + extension of the entry; false (and the message) when
// the name was cut or the path does not fit.
bool BuildEntryPath(const FileListEntry& entry, char* path, size_t size) {
    char folder[kCurrentFilePathSize + kFolderTextSize] = {};
    BuildActiveFolderPath(folder);
    // snprintf returns the length it wanted to write, so a result of size or more means the path
    // was cut.
    const int n = snprintf(path, size, "%s%s%s", folder, entry.name, ExtensionOf(entry.kind));
    if (entry.tooLong != 0 || n < 0 || static_cast<size_t>(n) >= size) {
        PostText(kTxtFmNomTropLong);
        return false;
    }
    return true;
}

// Compares the text without regard to case; two different spellings of one folder path are not
// recognised as equal.
bool SamePath(const char* a, const char* b) { return Lower(a) == Lower(b); }

// Hands out the address of the setting and not its value, so that the callers can change the
// medium in place for whichever use is active.
uint8_t* MediumChoiceOfActiveUse() {
    switch (gSavedState.ActiveUse) {
        case 1: return &gSetup.RecordingMedium;
        case 2:
        case 3: return &gSavedState.MediumChoice2;
        default: return &gSavedState.MediumChoice1;
    }
}

// BuildFileList sends the cursor back to the top, so the index is taken before it and fitted to
// the new count. With 10 rows, index 23 and 23 entries left, the cursor lands on 22: first 20, row
// 2.
void RebuildKeepingCursor() {
    const int selected = gFileListState.first + gFileListState.cursorRow;
    BuildFileList();
    int keep = std::min(selected, gFileListState.count - 1);
    if (keep < 0) keep = 0;
    const int rows = std::max<int>(gFileListState.rowsPerPage, 1);
    gFileListState.first = static_cast<uint16_t>(keep - keep % rows);
    gFileListState.cursorRow = static_cast<uint16_t>(keep % rows);
}

// --- the page ----------------------------------------------------------

void OnReturnItem() {
    // With the lists freed and the callback removed, a later redraw of the menu no longer draws
    // file rows.
    FreeFileLists();
    gMenuPageCallback = nullptr;
    gMenuUiState = kMenuUiMenuShown;
    RefreshMenuScreen();
}
void OnLoadItem() { LoadSelectedFile(); }
void OnCopyItem() { MarkSelectedFileForCopy(); }
void OnPasteItem() { PasteCopiedFile(); }
void OnDeleteConfirmed() { DeleteSelectedEntry(0); }
void OnEmptyConfirmed() { DeleteSelectedEntry(1); }
void OnFolderItem() { EnterSelectedFolder(); }
void OnMediumItem() { SwitchFileManagerMedium(); }
void OnDeleteCancelled() {
    RestoreSavedMenuColumn();
    RefreshMenuScreen();
}
// "Copier" in the folder view on the SD card: the selected folder to the
// USB key's root.
void OnFolderCopyItem() {
    const FileListEntry* entry = SelectedFileEntry();
    // The parent entry is not a folder of this listing, so copying it is refused.
    if (entry == nullptr || strcmp(entry->name, "..") == 0) return;
    char folder[kCurrentFilePathSize + kFolderTextSize] = {};
    BuildActiveFolderPath(folder);
    // No extension and no closing backslash: the path names the folder itself.
    const int n = snprintf(gCurrentFilePath, sizeof(gCurrentFilePath), "%s%s", folder, entry->name);
    if (n < 0 || static_cast<size_t>(n) >= sizeof(gCurrentFilePath)) {
        PostText(kTxtFmNomTropLong);
        return;
    }
    gCopySingleFile = 0;
    StartCopyToUsbKey();
}
void OnScrollDown() { ScrollFileList(1); }
void OnScrollUp() { ScrollFileList(-1); }

const MenuItem kFmReturnItem = {OnReturnItem, nullptr, kItemAction, 1, kTxtRetour, nullptr, nullptr, nullptr};
const MenuItem kFmLoadItem = {OnLoadItem, nullptr, kItemAction, 1, kTxtFmCharger, nullptr, nullptr, nullptr};
const MenuItem kFmCopyItem = {OnCopyItem, nullptr, kItemAction, 1, kTxtFmCopier, nullptr, nullptr, nullptr};
const MenuItem kFmFolderCopyItem = {OnFolderCopyItem, nullptr, kItemAction, 1, kTxtFmCopier, nullptr, nullptr,
                                    nullptr};
const MenuItem kFmPasteItem = {OnPasteItem, nullptr, kItemAction, 2, kTxtFmColler, kTxtFmLeFichier, nullptr,
                               nullptr};
const MenuItem kFmFolderItem = {OnFolderItem, nullptr, kItemAction, 1, kTxtFmAllerVers, nullptr, nullptr, nullptr};
const MenuItem kFmMediumItem = {OnMediumItem, nullptr, kItemAction, 1, kTxtFmRepertoire, nullptr, nullptr, nullptr};
const MenuItem kFmScrollDownItem = {OnScrollDown, nullptr, kItemAction, 1, nullptr, nullptr, nullptr, nullptr};
const MenuItem kFmScrollUpItem = {OnScrollUp, nullptr, kItemAction, 1, nullptr, nullptr, nullptr, nullptr};
const MenuItem kFmConfirmReturnItem = {OnDeleteCancelled, nullptr, kItemAction, 1, kTxtRetour, nullptr, nullptr,
                                       nullptr};
const MenuItem kFmConfirmDeleteItem = {OnDeleteConfirmed, nullptr, kItemAction, 1, kTxtFmEffacer, nullptr, nullptr,
                                       nullptr};
const MenuItem kFmConfirmEmptyItem = {OnEmptyConfirmed, nullptr, kItemAction, 1, kTxtFmVider, nullptr, nullptr,
                                      nullptr};

void OnDeleteItem();
const MenuItem kFmDeleteAskItem = {OnDeleteItem, nullptr, kItemAction, 1, kTxtFmEffacer, nullptr, nullptr, nullptr};

// Deletes nothing. It swaps the first rows of the active column for return, delete and, in the
// folder view, empty, and the handlers of those keys do the work.
void OnDeleteItem() {
    const FileListEntry* entry = SelectedFileEntry();
    if (entry == nullptr) return;
    // Has to come before the rows are overwritten; RestoreSavedMenuColumn brings the old keys back
    // after a cancel or a finished delete.
    SaveMenuColumn();
    const int column = gMenuCursor->activeColumn;
    gMenuItems[column * kMenuRows + 0] = &kFmConfirmReturnItem;
    gMenuItems[column * kMenuRows + 1] = &kFmConfirmDeleteItem;
    if (gFileListState.folderView != 0) gMenuItems[column * kMenuRows + 2] = &kFmConfirmEmptyItem;
    if (entry->kind == kFileKindFolder) {
        char folder[kCurrentFilePathSize + kFolderTextSize] = {};
        BuildActiveFolderPath(folder);
        std::string text = std::string(Tr(kTxtFmAttention)) + folder;
        PostUiCommand(kUiCommandErrorText, text.c_str());
    } else {
        PostText(kTxtFmConfirmer);
    }
    RefreshMenuScreen();
}

void FormatEntryRow(const FileListEntry& entry, char* row, size_t size) {
    const time_t seconds = static_cast<time_t>(entry.writeTime / 10000000ULL) - kUnixToFileTimeSeconds;
    struct tm date = {};
    // The time is broken down as UTC, so the row shows the stored time without a local offset.
    gmtime_r(&seconds, &date);
    char when[32];
    snprintf(when, sizeof(when), "%02d/%02d/%02d %02d:%02d", date.tm_mday, date.tm_mon + 1, date.tm_year % 100,
             date.tm_hour, date.tm_min);
    if (gFileListState.folderView != 0) {
        snprintf(row, size, "%-16s %s", entry.name, when);
    } else {
        snprintf(row, size, "%-16s %s %10llu o", entry.name, when, static_cast<unsigned long long>(entry.size));
    }
}

int RowHeight() { return gLineHeight + 2; }
// Row 0 of the area holds the folder label and the next is left free. Drawing and touch both use
// this value, so a touched row matches the drawn one.
int ListTop() { return gMenuAreaTop + 2 * RowHeight(); }

void DrawFileList() {
    // The callback can outlive the lists: a loaded setup frees them without removing it.
    if (gFileList == nullptr) return;
    const int rowHeight = RowHeight();
    const int top = ListTop();
    char text[128];
    gTextCursorX = gMenuAreaLeft;
    gTextCursorY = static_cast<int16_t>(gMenuAreaTop);
    char label[48];
    FormatActiveFolderLabel(label, sizeof(label), 42);
    DrawTextAtCursor(label);
    ClearToMenuEdge();
    if (gFileListState.count == 0) {
        gTextCursorX = gMenuAreaLeft;
        gTextCursorY = static_cast<int16_t>(top);
        DrawTextCenteredTo(Tr(kTxtFmPasDeFichier), gMenuAreaRight);
    }
    for (int r = 0; r < gFileListState.rowsPerPage; ++r) {
        const int i = gFileListState.first + r;
        gTextCursorX = gMenuAreaLeft;
        gTextCursorY = static_cast<int16_t>(top + r * rowHeight);
        // Rows past the end are cleared so that nothing of a longer list stays on the screen.
        if (i >= gFileListState.count) {
            ClearToMenuEdge();
            continue;
        }
        FormatEntryRow(gFileList[i], text, sizeof(text));
        const uint32_t text0 = gDrawColour;
        const uint32_t background0 = gBackgroundColour;
        // Swapped colours mark the cursor row. They are put back before ClearToMenuEdge, so the
        // bar covers the text and not the rest of the line.
        if (r == gFileListState.cursorRow) std::swap(gDrawColour, gBackgroundColour);
        DrawTextAtCursor(text);
        gDrawColour = text0;
        gBackgroundColour = background0;
        ClearToMenuEdge();
    }
    int below = top + gFileListState.rowsPerPage * rowHeight;
    if (gFileListState.folderView != 0) {
        // The files of the shown folder, three to a line of 30 characters
        // each; the FTP server's temporary files stay out of sight.
        int shown = 0;
        for (int i = 0; i < gFileListState.folderFileCount; ++i) {
            if (strstr(gFolderFiles[i].name, kFtpTemporary) != nullptr) continue;
            // The fifth visible file (shown = 4) goes to 4 % 3 = 1, the second column, and 4 / 3 =
            // 1, the second line. Skipped files do not advance shown, so they leave no hole.
            gTextCursorX = static_cast<int16_t>(gMenuAreaLeft + (shown % kFolderFilesPerLine) * kFolderFileColumns *
                                                                    kTextCellWidth);
            gTextCursorY = static_cast<int16_t>(below + (shown / kFolderFilesPerLine) * rowHeight);
            DrawTextAtCursor(gFolderFiles[i].name);
            ++shown;
        }
        // Rounds up to whole lines: four files take two lines, none takes no line, and the
        // free-space text follows directly.
        below += ((shown + kFolderFilesPerLine - 1) / kFolderFilesPerLine) * rowHeight;
    }
    gTextCursorX = gMenuAreaLeft;
    gTextCursorY = static_cast<int16_t>(below);
    FormatFreeSpaceText(text, sizeof(text));
    DrawTextAtCursor(text);
    ClearToMenuEdge();
}

// Packs the keys without gaps into column 0; a key past kMenuRows is dropped. The choice depends
// on gFileListState, so BuildFileList has to run first.
void FillPageColumn() {
    int row = 0;
    auto put = [&](const MenuItem* item) {
        if (row < kMenuRows) gMenuItems[row++] = item;
    };
    put(&kFmReturnItem);
    if (gFileListState.folderView != 0) {
        put(&kFmFolderItem);
        if (gMediaPresentCount > 1) put(&kFmMediumItem);
        if (GetActiveMedium() == 0 && gFileListState.copyPending == 0) put(&kFmFolderCopyItem);
    } else {
        put(&kFmMediumItem);
        put(&kFmLoadItem);
        if (gFileListState.filterKind >= kFileFilterBitmaps && GetActiveMedium() == 1) put(&kFmCopyItem);
    }
    // BuildFileList leaves copyPending alone, so a file marked earlier can still be pasted when
    // the page is opened again.
    if (gFileListState.copyPending != 0) put(&kFmPasteItem);
    put(&kFmDeleteAskItem);
    put(&kFmScrollUpItem);
    put(&kFmScrollDownItem);
}

}  // namespace

// The three record spellings are told apart by exact case, because .Rec has a kind of its own that
// ExtensionOf turns back into the same spelling. The other extensions are matched in any case.
uint8_t ClassifyFileName(const char* name) {
    const char* dot = strrchr(name, '.');
    if (dot == nullptr) return kFileKindOther;
    if (strcmp(dot, ".rec") == 0 || strcmp(dot, ".REC") == 0) return kFileKindRecord;
    if (strcmp(dot, ".Rec") == 0) return kFileKindRecordMixed;
    const std::string extension = Lower(dot);
    if (extension == ".txt") return kFileKindText;
    if (extension == ".lst") return kFileKindList;
    if (extension == ".cnf") return kFileKindConfig;
    if (extension == ".bmp") return kFileKindBitmap;
    return kFileKindOther;
}

// Resets the cursor, works out the rows per page, then reads the folder once. In the folder view
// subfolders go to gFileList and files to gFolderFiles; otherwise just the files that pass the
// filter are kept and sorted.
void BuildFileList() {
    FileListState& s = gFileListState;
    s.first = s.cursorRow = 0;
    s.count = s.folderFileCount = 0;
    s.folderView = s.chosenFilter == kFileFilterFolders ? 1 : 0;
    s.filterKind = s.folderView != 0 ? static_cast<uint8_t>(kFileFilterFolders) : s.chosenFilter;
    const int rowHeight = RowHeight();
    // Three rows are kept for the label, the gap and the free-space line. With a row height of 20,
    // a bar value of 480 and an area top of 40, (480 - 40 - 60) / 20 gives 19 rows. A line height
    // of zero gives none.
    int rows = rowHeight > 2 ? (gSoftKeyBarHeight - gMenuAreaTop - 3 * rowHeight) / rowHeight : 0;
    // Clearing the lowest bit makes the count even, 19 to 18, so the folder view can halve it to 9
    // and leave the other half to the file names.
    rows = std::max(rows, 0) & ~1;
    s.rowsPerPage = static_cast<uint16_t>(s.folderView != 0 ? rows / 2 : rows);
    FreeFileLists();
    gFileList = new (std::nothrow) FileListEntry[kFileListSlots]();
    gFolderFiles = new (std::nothrow) FileListEntry[kFolderFileSlots]();
    // Both lists or neither: if one allocation fails, the other is released and the counts stay at
    // zero.
    if (gFileList == nullptr || gFolderFiles == nullptr) {
        FreeFileLists();
        return;
    }
    char folder[kCurrentFilePathSize + kFolderTextSize] = {};
    BuildActiveFolderPath(folder);
    // The way up takes slot 0 before anything is read. Its kind here is provisional; the loop
    // after the listing sets every entry of the folder view to folder.
    if (s.folderView != 0) FillEntry(&gFileList[s.count++], "..", kFileKindConfig, nullptr);
    std::vector<FsEntry> found;
    FsListFolder(folder, &found);
    for (const FsEntry& entry : found) {
        if (s.count >= kFileListMaxEntries) break;
        // Skipped altogether, unlike a name that merely exceeds kListedNameLength, which is listed
        // in cut form.
        if (entry.name.size() > kMaxFoundNameLength) continue;
        const char* name = entry.name.c_str();
        const uint8_t kind = entry.folder ? static_cast<uint8_t>(kFileKindFolder) : ClassifyFileName(name);
        if (s.folderView != 0) {
            if (entry.folder) {
                if (entry.name != ".") FillEntry(&gFileList[s.count++], name, kind, &entry);
            } else if (s.folderFileCount < kFolderFileMaxEntries) {
                FileListEntry& file = gFolderFiles[s.folderFileCount++];
                memset(&file, 0, sizeof(file));
                // These names are for display, so they keep their extension; a name too long for
                // the field is cut.
                snprintf(file.name, sizeof(file.name), "%s", name);
                file.kind = kind;
            }
            continue;
        }
        if (entry.folder || !Accepts(s.filterKind, name, kind)) continue;
        FillEntry(&gFileList[s.count++], name, kind, &entry);
    }
    if (s.folderView != 0) {
        // Not sorted in this view, which keeps \"..\" at the top.
        for (int i = 0; i < s.count; ++i) gFileList[i].kind = kFileKindFolder;
    } else {
        SortNewestFirst();
    }
    s.selectedKind = s.count != 0 ? gFileList[0].kind : static_cast<uint8_t>(kFileKindOther);
}

// A step of 1 or -1 moves the cursor and scrolls once it leaves the page; another value moves by a
// page less one row, so one row stays in view. With 10 rows and 25 entries, first goes from 0 to 9
// and then to 15, where the list ends.
void ScrollFileList(int step) {
    FileListState& s = gFileListState;
    if (s.count == 0 || s.rowsPerPage == 0) return;
    const int rows = s.rowsPerPage;
    int first = s.first;
    int cursor = s.cursorRow;
    if (step == 1 || step == -1) {
        cursor += step;
        if (cursor < 0) {
            cursor = 0;
            first -= 1;
        } else if (cursor >= rows || first + cursor >= s.count) {
            // At the bottom the cursor stays on the last row in use and the list moves under it,
            // if entries are left below.
            cursor = std::min(rows - 1, s.count - 1 - first);
            if (first + rows < s.count) first += 1;
        }
    } else {
        first += step > 0 ? rows - 1 : -(rows - 1);
    }
    const int lastFirst = std::max(0, s.count - rows);
    first = std::clamp(first, 0, lastFirst);
    // A list shorter than the page limits the cursor to its last entry: 3 entries in 10 rows allow
    // rows 0 to 2. The count is at least 1 here, so the upper limit is not negative.
    cursor = std::clamp(cursor, 0, std::min(rows, s.count - first) - 1);
    s.first = static_cast<uint16_t>(first);
    s.cursorRow = static_cast<uint16_t>(cursor);
    s.selectedKind = gFileList[first + cursor].kind;
}

// Null for an empty list or before the lists exist. The pointer leads into gFileList and is dead
// after the next BuildFileList or FreeFileLists.
const FileListEntry* SelectedFileEntry() {
    const int i = gFileListState.first + gFileListState.cursorRow;
    if (gFileList == nullptr || i >= gFileListState.count) return nullptr;
    return &gFileList[i];
}

// The first touch on a row selects it; a touch on the row already selected opens the folder or
// loads the file.
void OnFileListTouch() {
    FileListState& s = gFileListState;
    if (gMenuUiState != kMenuUiFileList || gFileList == nullptr) return;
    const int rowHeight = RowHeight();
    const int top = ListTop();
    if (rowHeight <= 2 || gTouchY < top || gTouchX < gMenuAreaLeft || gTouchX >= gMenuAreaRight) return;
    // With the list top at 80 and rows of 20, a touch at 135 gives 55 / 20 = 2, the third row.
    const int row = (gTouchY - top) / rowHeight;
    if (row >= s.rowsPerPage || s.first + row >= s.count) return;
    if (row != s.cursorRow) {
        s.cursorRow = static_cast<uint16_t>(row);
        s.selectedKind = gFileList[s.first + row].kind;
        DrawFileList();
        return;
    }
    if (s.folderView != 0) {
        EnterSelectedFolder();
        DrawFileList();
    } else {
        LoadSelectedFile();
    }
}

// A negative result from the medium is shown as zero but kept as it is in freeSpace.
void FormatFreeSpaceText(char* buffer, size_t size) {
    const int64_t free = GetMediumFreeSpace(GetActiveMedium());
    gFileListState.freeSpace = free;
    char text[32];
    FormatFileSize(text, sizeof(text), static_cast<uint64_t>(free < 0 ? 0 : free));
    snprintf(buffer, size, "%s%s", text, Tr(kTxtFmLibresSur));
}

// Sets gCurrentFilePath for every entry with a valid path, even one that is not loaded afterwards.
// What follows depends on the filter: a setup is applied and closes the page, a record is opened
// for review.
void LoadSelectedFile() {
    const FileListEntry* entry = SelectedFileEntry();
    if (entry == nullptr) return;
    char path[kCurrentFilePathSize];
    if (!BuildEntryPath(*entry, path, sizeof(path))) return;
    snprintf(gCurrentFilePath, sizeof(gCurrentFilePath), "%s", path);
    const uint8_t filter = gFileListState.filterKind;
    // From kFileFilterBitmaps upwards, choosing the path is all that happens.
    if (filter >= kFileFilterBitmaps) return;
    if (entry->kind == kFileKindList || entry->kind == kFileKindText) {
        PostText(kTxtFmFichierTexte);
        return;
    }
    if (filter == kFileFilterConfig) {
        // A non-zero result is a failure; the page then stays open with its list, so another file
        // can be chosen.
        if (LoadSetupFile(gCurrentFilePath) != 0) {
            PostText(kTxtErreurDisque);
            return;
        }
        FreeFileLists();
        gMenuUiState = kMenuUiMenuShown;
        return;
    }
    gRecordingStatus = 0;
    LoadRecordingForReview();
    ResetFilePageCache();
}

void MarkSelectedFileForCopy() {
    const FileListEntry* entry = SelectedFileEntry();
    if (entry == nullptr) return;
    char path[kCurrentFilePathSize];
    if (!BuildEntryPath(*entry, path, sizeof(path))) return;
    // The source path is stored before the medium changes, because BuildEntryPath works with the
    // active folder. The rebuilt list then shows medium 0, where the file can be pasted.
    snprintf(gFileListState.copySource, sizeof(gFileListState.copySource), "%s", path);
    gFileListState.copyPending = 1;
    *MediumChoiceOfActiveUse() = 0;
    BuildFileList();
}

// Copies the marked file into the active folder under its own name. Every failure leaves
// copyPending set, so the paste can be tried again, also from another folder.
void PasteCopiedFile() {
    FileListState& s = gFileListState;
    if (s.copyPending == 0) return;
    // The name starts after the last backslash; a source without one is used whole.
    const char* name = FindLastChar(s.copySource, '\\');
    char folder[kCurrentFilePathSize + kFolderTextSize] = {};
    BuildActiveFolderPath(folder);
    char target[kCurrentFilePathSize];
    const int n = snprintf(target, sizeof(target), "%s%s", folder, name != nullptr ? name + 1 : s.copySource);
    if (n < 0 || static_cast<size_t>(n) >= sizeof(target)) {
        PostText(kTxtFmNomTropLong);
        return;
    }
    // Deleting the target first would delete the source itself.
    if (SamePath(target, s.copySource)) {
        PostText(kTxtFmImpossible);
        return;
    }
    DataFileHandle source = nullptr;
    // Opened before the target is deleted, so a source that cannot be read does not cost the user
    // an existing file of that name.
    if (OpenDataFile(s.copySource, 1, &source) != 0) {
        PostText(kTxtFmImpossible);
        return;
    }
    DeleteDataFile(target);
    DataFileHandle out = nullptr;
    bool failed = CreateDataFile(target, 0, &out) != 0;
    uint8_t* buffer = failed ? nullptr : new (std::nothrow) uint8_t[kCopyBufferSize];
    failed = failed || buffer == nullptr;
    while (!failed) {
        uint32_t read = 0;
        // A file of 250000 bytes takes reads of 100000, 100000 and 50000; a fourth read returns 0
        // and ends the loop.
        if (ReadFileBlock(source, buffer, kCopyChunk, &read) != 0) {
            failed = true;
            break;
        }
        if (read == 0) break;
        uint32_t written = 0;
        // A short write counts as a failure too, even when the call itself reports none.
        failed = WriteFileBlock(out, buffer, read, &written) != 0 || written != read;
    }
    delete[] buffer;
    CloseDataFile(&source);
    // An error on closing also fails the copy, since the file may not be complete on the medium.
    if (out != nullptr && CloseDataFile(&out) != 0) failed = true;
    if (failed) {
        // Removes the incomplete copy, so it does not appear in the list as a good file.
        DeleteDataFile(target);
        PostText(kTxtErreurDisque);
    } else {
        s.copyPending = 0;
    }
    BuildFileList();
}

// For a folder, a non-zero empty deletes the whole tree and creates the folder again; for a file
// it has no effect.
void DeleteSelectedEntry(int empty) {
    const FileListEntry* entry = SelectedFileEntry();
    if (entry == nullptr) return;
    PostText(kTxtFmAttendez);
    char folder[kCurrentFilePathSize + kFolderTextSize] = {};
    BuildActiveFolderPath(folder);
    bool ok = true;
    if (entry->kind == kFileKindFolder) {
        std::string path;
        // The buffer of the active folder's name itself, not a copy: writing to it below changes
        // the folder that is shown.
        char* folderText = GetActiveFolderName();
        if (strcmp(entry->name, "..") == 0) {
            // The shown folder itself, never the medium's root.
            if (strlen(folderText) <= 1) {
                gMelodyRequest = kTopLevelMelody;
                return;
            }
            path = folder;
            // The folder text ends in a backslash, which is dropped to name the folder.
            path.pop_back();
        } else {
            path = std::string(folder) + entry->name;
        }
        // The two calls report in opposite ways: DeleteFolderTree returns non-zero on success,
        // DeleteDataFile zero.
        ok = DeleteFolderTree(path.c_str()) != 0;
        if (ok && empty != 0) ok = FsCreateFolder(path.c_str()) == kFsOk;
        // The shown folder is gone, so the view moves to its parent: \"\\A\\B\\\" loses its last
        // backslash, is cut after the one before \"B\" and becomes \"\\A\\\".
        if (ok && empty == 0 && strcmp(entry->name, "..") == 0) {
            std::string text = folderText;
            text.pop_back();
            text.resize(text.rfind('\\') + 1);
            snprintf(folderText, kFolderTextSize, "%s", text.c_str());
        }
    } else {
        char path[kCurrentFilePathSize];
        if (!BuildEntryPath(*entry, path, sizeof(path))) return;
        // A file that is open for review has its handles closed and the review source cleared
        // before it is deleted.
        if (SamePath(path, gLoadedFileName)) {
            if (gReviewFile != nullptr) CloseDataFile(&gReviewFile);
            if (gRecordingFile != nullptr && SamePath(path, gCurrentFilePath)) CloseRecordingFileWhenWritten();
            ClearReviewSource();
        }
        ok = DeleteDataFile(path) == 0;
    }
    if (!ok) PostText(kTxtFmImpossible);
    RestoreSavedMenuColumn();
    // Comes last, because it frees the list that entry points into.
    RebuildKeepingCursor();
}

// Builds the new folder text in a copy and writes it back once it is known to fit, so a path that
// is too long leaves the current folder unchanged.
void EnterSelectedFolder() {
    const FileListEntry* entry = SelectedFileEntry();
    if (entry == nullptr || gFileListState.folderView == 0) return;
    char* folderText = GetActiveFolderName();
    std::string text = folderText;
    // The text has to end in a backslash, because file names are appended to it directly; an empty
    // text becomes the root.
    if (text.empty() || text.back() != '\\') text += '\\';
    if (strcmp(entry->name, "..") == 0) {
        // At the root the text is a single backslash, and going up leaves it there.
        if (text.size() > 1) {
            text.pop_back();
            text.resize(text.rfind('\\') + 1);
        }
    } else {
        text += std::string(entry->name) + "\\";
    }
    if (text.size() >= kFolderTextSize) {
        PostText(kTxtFmNomTropLong);
        return;
    }
    snprintf(folderText, kFolderTextSize, "%s", text.c_str());
    BuildFileList();
}

// Does nothing while a run makes RejectIfRunning return non-zero. The filter is set before the
// list is built and the list before the key column, as each step reads the one before.
void ShowFileManagerPage(uint8_t filter) {
    if (RejectIfRunning() != 0) return;
    MenuLock lock;
    ReturnToMainLegacyScreen();
    gFileManagerCursor = {};
    for (uint8_t& row : gFileManagerCursor.selectedRow) row = kNoMenuRow;
    gMenuCursor = &gFileManagerCursor;
    ClearAllMenuColumns();
    gFileListState.chosenFilter = filter;
    BuildFileList();
    gMenuColumnTitles[0] = kTxtFmRepertoire;
    gMenuColumnCount = 1;
    FillPageColumn();
    gMenuPageCallback = DrawFileList;
    CompleteMenuPage();
    RefreshMenuScreen();
    // OnFileListTouch ignores touches in any other state. The list is drawn last, after the menu
    // refresh.
    gMenuUiState = kMenuUiFileList;
    DrawFileList();
}

// A choice other than 0 goes back to 0. The new list starts at its top entry.
void SwitchFileManagerMedium() {
    uint8_t* choice = MediumChoiceOfActiveUse();
    *choice = *choice == 0 ? 1 : 0;
    BuildFileList();
}

// Removes the old file, then starts the save that was waiting: the trace export on the trace
// screen, the configuration everywhere else.
void ConfirmFileOverwrite() {
    RestoreSavedMenuColumn();
    DeleteDataFile(gCurrentFilePath);
    if (gMenuScreen == kTraceScreen) {
        BeginTraceExport();
        return;
    }
    // The save appends the extension itself.
    char path[kCurrentFilePathSize + 8];
    snprintf(path, sizeof(path), "%s", gCurrentFilePath);
    const size_t length = strlen(path);
    const size_t extension = strlen(kConfigExtensionText);
    // \"setup.CNF\" is passed on as \"setup\". The cut is made in a copy, so gCurrentFilePath
    // keeps the full name, and text that is nothing but the extension is left whole.
    if (length > extension && Lower(path + length - extension) == kConfigExtensionText) path[length - extension] = '\0';
    SaveConfigurationFile(path);
}
