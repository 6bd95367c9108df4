/*
 * Works out which medium and which folder the active file use refers to, and keeps both pointing
 * at something that exists. The choices and folder texts live in gSetup and gSavedState, and the
 * helpers return pointers into those records, so a correction is stored where the choice came
 * from. Building a path or a label validates the folder first, which probes the USB key if it is
 * the chosen medium and then checks the folder on the medium that results.
 */
#include "core/storage_media.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/file_layer.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/ui_command.h"
#include "platform/fs/instrument_fs.h"
#include "texts/text_tables.h"

uint8_t gMediaCountBase = 1;
uint8_t gUsbKeyPresent = 0;
uint8_t gMediaPresentCount = 1;

namespace {

// Returns the address of the choice, not its value, so that GetActiveMedium can write its fallback
// into the right record.
uint8_t* ActiveMediumChoice() {
    switch (gSavedState.ActiveUse) {
        case 1:
            return &gSetup.RecordingMedium;
        case 2:
        case 3:
            return &gSavedState.MediumChoice2;
        default:
            return &gSavedState.MediumChoice1;
    }
}

}  // namespace

uint8_t ProbeUsbDisk() {
    gUsbKeyPresent = static_cast<uint8_t>(PathExists(gMediaRoots[1]));
    gMediaPresentCount = static_cast<uint8_t>(gMediaCountBase + gUsbKeyPresent);
    return gUsbKeyPresent;
}

uint8_t IsUsbDiskPresent() { return ProbeUsbDisk(); }

uint8_t GetActiveMedium() {
    uint8_t* choice = ActiveMediumChoice();
    // The key is probed only when it is the choice. The fallback is stored, so plugging the key in
    // again does not bring the old choice back.
    if (*choice == 1 && IsUsbDiskPresent() == 0) *choice = 0;
    // A damaged state's choice names no medium: the SD card stands in.
    return *choice == 1 ? 1 : 0;
}

char gActiveFolderLabel[kActiveFolderLabelSize] = {};

namespace {

constexpr int16_t kFoldersInitialised = 9876;
constexpr size_t kFolderTextSize = 256;
constexpr size_t kComponentLength = 16;
constexpr size_t kUseTwoFolderOffset = 1403;
constexpr uint8_t kUseFileWindow = 0;
constexpr uint8_t kUseFileWindowPath = 3;

// This text is reached by byte offset, so a change to the layout of the saved state ahead of it
// would make this point at other data.
char* UseTwoFolder() { return reinterpret_cast<char*>(&gSavedState) + kUseTwoFolderOffset; }

}  // namespace

char* GetFolderOfUse(uint8_t use) {
    switch (use) {
        case 1: return gSetup.RecordFolder;
        case 2: return UseTwoFolder();
        case 3: return gSavedState.FileWindowPath;
        default: return gSavedState.FileWindowFolder;
    }
}

namespace {

// After a reset of the state the file window's folders start at the root;
// the record folders keep what the set-up reset gave them ("\FolderREC\",
// created on the card by that reset) and are checked like any other text.
void EmptyFileWindowFolders() {
    for (uint8_t use : {kUseFileWindow, kUseFileWindowPath}) GetFolderOfUse(use)[0] = '\0';
}

}  // namespace

char* GetActiveFolderName() { return GetFolderOfUse(gSavedState.ActiveUse); }

void CopyActiveMediumRoot(char* buffer) { strcpy(buffer, gMediaRoots[GetActiveMedium()]); }

// Rebuilds the folder text one component at a time, keeping each only if it exists below those
// already accepted. With "\A\B\" on the SD card and only A present, "\SD card\A" is accepted, "\SD
// card\A\B" ends the loop, and "\A\" is stored. If nothing is accepted the text becomes "\", the
// medium's root.
void ValidateActiveFolder() {
    if (gSavedState.FolderState != kFoldersInitialised) EmptyFileWindowFolders();
    char* folder = GetActiveFolderName();
    // The stored text may lack a terminator; this bounds every later read of it.
    folder[kFolderTextSize - 1] = '\0';
    // Two spare bytes: 255 characters, an added backslash and the terminator need 257.
    char text[kFolderTextSize + 2] = {};
    snprintf(text, sizeof(text), "%s", folder);
    // Also makes an empty text one character long, so the strlen minus 1 below cannot wrap around.
    text[0] = '\\';
    if (text[strlen(text) - 1] != '\\') strcat(text, "\\");
    char root[16];
    CopyActiveMediumRoot(root);
    std::string accepted;
    size_t at = 1;
    while (at < strlen(text) && at < kFolderTextSize) {
        size_t length = 0;
        while (text[at + length] != '\0' && text[at + length] != '\\' && length < kComponentLength) ++length;
        const std::string component(text + at, length);
        // "." and ".." would lead out of the folder the text names.
        if (component.empty() || component == "." || component == "..") break;
        const std::string candidate = std::string(root) + accepted + "\\" + component;
        if (!PathExists(candidate.c_str())) break;
        accepted += "\\" + component;
        at += length;
        if (text[at] == '\\') ++at;
    }
    accepted += "\\";
    snprintf(folder, kFolderTextSize, "%s", accepted.c_str());
    gSavedState.FolderState = kFoldersInitialised;
}

// The folder text begins and ends with a backslash after validation, so it joins the root directly
// and a file name can follow. The buffer must hold the root, up to 255 characters and the
// terminator.
void BuildActiveFolderPath(char* buffer) {
    ValidateActiveFolder();
    CopyActiveMediumRoot(buffer);
    strcat(buffer, GetActiveFolderName());
}

void FormatActiveFolderLabel(char* buffer, size_t size, int width) {
    ValidateActiveFolder();
    std::string label = TrVariant(kTxtCarteSd, GetActiveMedium());
    std::string folder = GetActiveFolderName();
    if (static_cast<int>(label.size() + folder.size() + 1) >= width) {
        label += "..";
        // Drops the front of the folder so that its end stays visible and the whole comes to width
        // - 2 characters. For width 15, a name of 8 and a folder of 12, the label is 10 with its
        // dots, drop is 9, and 10 + 3 = 13 remain. If the name alone is too long, the folder
        // vanishes.
        const size_t drop = label.size() + folder.size() - width + 4 - 2;
        folder = drop < folder.size() ? folder.substr(drop) : std::string();
    }
    snprintf(buffer, size, "%s%s", label.c_str(), folder.c_str());
}

void UpdateActiveFolderLabel() { FormatActiveFolderLabel(gActiveFolderLabel, sizeof(gActiveFolderLabel), 15); }

uint8_t RequireUsbDisk() {
    ProbeUsbDisk();
    // The total is tested, not the key: while gMediaCountBase is 1, the SD card alone is enough.
    if (gMediaPresentCount != 0) return 0;
    PostNoDiskMessage();
    return 1;
}

void PostNoDiskMessage() { PostUiCommand(kUiCommandErrorText, Tr(kTxtPasDeDisqueOuCleUsb)); }

// Works depth first, emptying each folder before removing it. Results for the children are not
// checked; only the removal of the folder itself decides the return value.
int DeleteFolderTree(const char* path) {
    std::vector<FsEntry> entries;
    FsListFolder(path, &entries);
    for (const FsEntry& entry : entries) {
        const std::string child = std::string(path) + "\\" + entry.name;
        if (entry.folder) {
            DeleteFolderTree(child.c_str());
        } else {
            DeleteDataFile(child.c_str());
        }
    }
    return FsRemoveFolder(path) == kFsOk ? 1 : 0;
}

void StorageStartupStub() {}
