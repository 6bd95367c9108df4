#include "storage/file_copy.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/instrument_locks.h"
#include "storage/trace_export.h"
#include "core/ui_command.h"
#include "storage/file_lists.h"
#include "core/reject_if_running.h"
#include "platform/fs/instrument_fs.h"
#include "platform/os/os_sync.h"
#include "core/file_layer.h"
#include "storage/record_data_writer.h"
#include "storage/recording_status.h"
#include "storage/recording_writer.h"
#include "core/storage_media.h"

uint8_t gCopyState = 0;
uint8_t gCopySingleFile = 1;
int32_t gCopyEntryIndex = 0;
int16_t gCopySkipCount = 0;
int64_t gCopyRemaining = 0;
int64_t gCopyTotal = 0;
SharedWord<uint8_t> gCopyProgress = 0;

namespace {

enum CopyState : uint8_t { kCopyIdle, kCopyOpen, kCopyChunk, kCopyNextEntry, kCopyFinished };

constexpr size_t kCopyPathSize = 500;
constexpr uint32_t kUiCommandCopyStarted = 9;
constexpr uint32_t kUiCommandCopyFinished = 11;
constexpr uint8_t kStatusOk = 1;
constexpr uint8_t kStatusDiskError = 3;
constexpr uint8_t kStatusExists = 4;

// The copy's own block: the roots of a folder copy, the current pair of
// paths, then one chunk.
struct CopyContext {
    char sourceRoot[kCopyPathSize];
    char destinationRoot[kCopyPathSize];
    char source[kCopyPathSize];
    char destination[kCopyPathSize];
    uint8_t data[kCopyChunkBytes];
};

CopyContext* sContext = nullptr;
// The copy's own files: the output file of a recording or an export is
// never touched by a copy.
DataFileHandle sSource = nullptr;
DataFileHandle sDestination = nullptr;
// Set when the destination failed: a folder copy stops with it, as every
// next file would fail the same way.
bool sDestinationFailed = false;
// The copy's own outcome: another output (a configuration save) may set the
// shared status between two steps. Every change is published, under the data
// lock: a step that works without it owes its status and its message until
// it is settled.
uint8_t sStatus = 0;
bool sLockGivenBack = false;
bool sStatusOwed = false;
bool sMessageOwed = false;

void SetStatus(uint8_t status) {
    sStatus = status;
    if (sLockGivenBack) {
        sStatusOwed = true;
        return;
    }
    gRecordingStatus = status;
}

// Posts the copy's outcome as the message of its status.
void PostCopyStatus() {
    if (sLockGivenBack) {
        sMessageOwed = true;
        return;
    }
    gRecordingStatus = sStatus;
    PostRecordingErrorMessage();
}

void FreeContext() {
    delete sContext;
    sContext = nullptr;
}

bool CopyInProgress() { return gCopyState != kCopyIdle; }

// A file write, an export or a run uses the output medium the copy reads
// or fills.
bool RefuseWhileBusy() {
    if (IsAcquisitionOrChartRunning() == 0 && gFileWriterState == 0 && gExportRunning == 0) return false;
    PostStopAcquisitionMessage();
    return true;
}

void SetProgress() {
    if (gCopyTotal <= 0) return;
    const int64_t done = 100 - (100 * gCopyRemaining) / gCopyTotal;
    gCopyProgress = static_cast<uint8_t>(done > 98 ? 99 : done < 1 ? 0 : done);
}

// Ends the current file: both closed, an unfinished one deleted and said.
void EndCurrentFile() {
    CloseDataFile(&sSource);
    const uint32_t closed = CloseDataFile(&sDestination);
    if (closed != 0 && sStatus == kStatusOk) {
        SetStatus(RecordingStatusForError(closed));
        sDestinationFailed = true;
    }
    if (sStatus != kStatusOk) {
        DeleteDataFile(sContext->destination);
        PostCopyStatus();
    }
    const bool stop = gCopySingleFile == 1 || sDestinationFailed;
    gCopyState = stop ? kCopyFinished : kCopyNextEntry;
}

void CopyChunk() {
    const uint32_t want = gCopyRemaining < kCopyChunkBytes ? static_cast<uint32_t>(gCopyRemaining) : kCopyChunkBytes;
    uint32_t read = 0;
    if (want > 0 && (ReadFileBlock(sSource, sContext->data, want, &read) != 0 || read == 0)) {
        // A source that fails or ends early ends this file.
        SetStatus(kStatusDiskError);
    }
    if (sStatus == kStatusOk && read > 0) {
        uint32_t written = 0;
        uint32_t error = WriteFileBlock(sDestination, sContext->data, read, &written);
        // Each chunk is made durable as it goes, so that the close at the
        // end has no whole file left to write back in one pass.
        const FsError synced = error == 0 ? FsSync(sDestination) : kFsOk;
        if (error == 0 && synced != kFsOk) {
            SetPlatformFileError(synced);
            error = SaveLastFileError();
        }
        if (error != 0) {
            SetStatus(RecordingStatusForError(error));
            sDestinationFailed = true;
        }
        gCopyRemaining -= written;
    }
    if (sStatus == kStatusOk) SetProgress();
    if (gCopyRemaining > 0 && sStatus == kStatusOk) return;
    EndCurrentFile();
}

void OpenCurrentFile() {
    SetStatus(kStatusOk);
    if (OpenDataFile(sContext->source, 1, &sSource) != 0) {
        SetStatus(kStatusDiskError);
        EndCurrentFile();
        return;
    }
    const uint32_t error = CreateDataFile(sContext->destination, 0, &sDestination);
    if (error != 0) {
        SetStatus(RecordingStatusForError(error));
        sDestinationFailed = true;
        CloseDataFile(&sSource);
        CloseDataFile(&sDestination);
        PostCopyStatus();
        gCopyState = kCopyFinished;
        return;
    }
    gCopyTotal = GetDataFileSize(sSource);
    if (gCopyTotal < 0) gCopyTotal = 0;
    gCopyRemaining = gCopyTotal;
    gCopyState = kCopyChunk;
    CopyChunk();
}

void FinishCopy() {
    PostUiCommand(kUiCommandCopyFinished, nullptr);
    gCopyProgress = 0;
    FreeContext();
    gCopyState = kCopyIdle;
}

// The part of the path from its last '\' on.
const char* NamePart(const char* path) {
    const char* name = strrchr(path, '\\');
    return name != nullptr ? name : path;
}

bool JoinPath(char* out, const char* first, const char* second) {
    const size_t a = strlen(first);
    const size_t b = strlen(second);
    if (a + b >= kCopyPathSize) return false;
    memcpy(out, first, a);
    memcpy(out + a, second, b + 1);
    return true;
}

void StartCopy(const char* root) {
    if (CopyInProgress() || RefuseWhileBusy()) return;
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    if (!hold.held()) return;
    // One side of every copy is the USB key.
    if (ProbeUsbDisk() == 0) {
        PostNoDiskMessage();
        return;
    }
    SetStatus(kStatusOk);
    const char* name = NamePart(gCurrentFilePath);
    char destination[kCopyPathSize];
    if (!JoinPath(destination, root, name)) return;
    if (gCopySingleFile == 1) {
        if (PathExists(destination)) {
            SetStatus(kStatusExists);
            PostCopyStatus();
            return;
        }
    } else if (name[0] == '.' || (name[0] == '\\' && name[1] == '.')) {
        SetStatus(kStatusDiskError);
        PostCopyStatus();
        return;
    }
    sContext = new (std::nothrow) CopyContext;
    if (sContext == nullptr) return;
    sDestinationFailed = false;
    gCopyProgress = 0;
    if (gCopySingleFile == 1) {
        snprintf(sContext->source, kCopyPathSize, "%s", gCurrentFilePath);
        snprintf(sContext->destination, kCopyPathSize, "%s", destination);
        PostUiCommand(kUiCommandCopyStarted, nullptr);
        FreeFileLists();
        gCopyState = kCopyOpen;
        return;
    }
    gCopyEntryIndex = 1;
    snprintf(sContext->sourceRoot, kCopyPathSize, "%s", gCurrentFilePath);
    snprintf(sContext->destinationRoot, kCopyPathSize, "%s", destination);
    FsCreateFolder(sContext->destinationRoot);
    gCopyState = kCopyNextEntry;
    PostUiCommand(kUiCommandCopyStarted, nullptr);
}

// Walks one folder; n counts down the entries passed.
int FindInFolder(const std::string& root, const std::string& below, int32_t* n, std::string* found) {
    std::vector<FsEntry> entries;
    if (FsListFolder((root + below).c_str(), &entries) != kFsOk) return 0;
    for (const FsEntry& entry : entries) {
        const std::string path = below + "\\" + entry.name;
        if (--*n == 0) {
            *found = path;
            return entry.folder ? 2 : 1;
        }
        if (!entry.folder) continue;
        const int kind = FindInFolder(root, path, n, found);
        if (kind != 0) return kind;
    }
    return 0;
}

}  // namespace

void StartCopyToUsbKey() { StartCopy(gMediaRoots[1]); }
void StartCopyToSdCard() { StartCopy(gMediaRoots[0]); }

int FindNthCopyEntry(const char* root, int32_t n, char* relative, size_t size) {
    if (n < 1) return 0;
    std::string found;
    const int kind = FindInFolder(root, "", &n, &found);
    if (kind != 0) snprintf(relative, size, "%s", found.c_str());
    return kind;
}

void PrepareNextCopyEntry() {
    char relative[kCopyPathSize];
    const int kind = FindNthCopyEntry(sContext->sourceRoot, gCopyEntryIndex, relative, sizeof relative);
    ++gCopyEntryIndex;
    if (kind == 0) {
        gCopyState = kCopyFinished;
        return;
    }
    // A path too long for the copy is passed over: cut, it would name
    // another file.
    if (!JoinPath(sContext->destination, sContext->destinationRoot, relative) ||
        !JoinPath(sContext->source, sContext->sourceRoot, relative)) {
        return;
    }
    if (kind == 2) {
        FsCreateFolder(sContext->destination);
        return;
    }
    // A file already at the destination is kept, not overwritten.
    if (PathExists(sContext->destination)) return;
    gCopyState = kCopyOpen;
}

void StepFileCopy() {
    if (!TakeFileCopyStep()) return;
    RunFileCopyStep();
    SettleFileCopyStep();
}

bool TakeFileCopyStep() {
    if (gCopyState == kCopyFinished) FinishCopy();
    if (gCopyState != kCopyOpen && gCopyState != kCopyChunk && gCopyState != kCopyNextEntry) return false;
    sLockGivenBack = true;
    return true;
}

void RunFileCopyStep() {
    switch (gCopyState) {
        case kCopyOpen: OpenCurrentFile(); break;
        case kCopyChunk: CopyChunk(); break;
        case kCopyNextEntry: PrepareNextCopyEntry(); break;
        default: break;
    }
}

void SettleFileCopyStep() {
    sLockGivenBack = false;
    if (sStatusOwed) gRecordingStatus = sStatus;
    sStatusOwed = false;
    if (sMessageOwed) PostCopyStatus();
    sMessageOwed = false;
}

void CancelFileCopy() {
    if (!CopyInProgress()) return;
    const bool fileOpen = sDestination != nullptr;
    CloseDataFile(&sSource);
    CloseDataFile(&sDestination);
    if (fileOpen) DeleteDataFile(sContext->destination);
    gCopyProgress = 0;
    FreeContext();
    gCopyState = kCopyIdle;
}
