/*
 * Measures folders, deletes and copies files in the background, and replaces a saved configuration
 * without losing the old one on failure. A start function packs its paths into a job and hands it
 * to a thread, which owns it from then on. One busy flag covers both kinds of work, so a start is
 * refused while another job runs. Configuration saves run in the caller instead and finish by
 * posting a command that refreshes the file window.
 */
#include "ui/files/file_operations.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/text_lookup.h"
#include "core/ui_command.h"
#include "menus/configuration_actions.h"
#include "core/reject_if_running.h"
#include "platform/os/os_thread.h"
#include "storage/file_copy.h"
#include "core/file_layer.h"
#include "core/storage_media.h"
#include "texts/text_tables.h"
#include "ui/files/file_paths.h"
#include "ui/shell/ui_action_queue.h"

// Shared by the whole recursion and reset by GetFolderSize, so two measurements must not overlap.
uint64_t gFolderSizeTotal = 0;
SharedWord<uint8_t> gFileWorkerBusy = 0;

namespace {

// The file window lists what the save left.
constexpr uint32_t kRefreshFileWindowCommand = 15;
constexpr uint32_t kCopyBlockBytes = 64 * 1024;
constexpr uint8_t kSavedWhole = 1;
constexpr char kReplacementSuffix[] = "~new";
constexpr size_t kExtensionLength = 4;

// Descends into subfolders and adds up file sizes. A folder that cannot be listed, or whose path
// is too long, adds nothing, so the total may be partial without any error.
void AddFolderSize(const std::string& path) {
    std::vector<FsEntry> entries;
    if (path.size() > kFileWindowMaxPath || FsListFolder(path.c_str(), &entries) != kFsOk) return;
    for (const FsEntry& entry : entries) {
        if (entry.attributes & kFsAttributeFolder)
            AddFolderSize(path + "\\" + entry.name);
        else
            gFolderSizeTotal += entry.size;
    }
}

struct DeleteJob {
    std::vector<std::string> paths;
};
struct CopyJob {
    std::vector<std::string> paths;
    std::string destinationRoot;
};

uint32_t DeleteWorker(void* arg) {
    std::unique_ptr<DeleteJob> job(static_cast<DeleteJob*>(arg));
    for (const std::string& path : job->paths) {
        // A file or folder that cannot go stays and shows again after the
        // refresh.
        if (FsIsFolder(path.c_str()))
            DeleteFolderTree(path.c_str());
        else
            FsDelete(path.c_str());
    }
    // Clearing the flag is what allows the next job to start, so it comes after the last path.
    gFileWorkerBusy = 0;
    return 0;
}

uint32_t CopyWorker(void* arg) {
    std::unique_ptr<CopyJob> job(static_cast<CopyJob*>(arg));
    for (const std::string& path : job->paths) {
        // The result is not looked at: a file that already exists at the destination is left alone
        // and the next one follows. Progress starts over with each file.
        CopyFileNoReplace(path, job->destinationRoot + "\\" + ExtractFileName(path), &gCopyProgress);
    }
    gFileWorkerBusy = 0;
    return 0;
}

bool StartWorker(const char* name, OsThreadProc proc, void* job) {
    if (gFileWorkerBusy.load() != 0) return false;
    // Raised before the thread exists; raised afterwards, it could overwrite the clear of a worker
    // that finished quickly and block later jobs.
    gFileWorkerBusy = 1;
    OsThread* thread = OsCreateThread(name, proc, job, false);
    if (!thread) {
        gFileWorkerBusy = 0;
        return false;
    }
    OsCloseThread(thread);
    return true;
}

}  // namespace

uint64_t GetFolderSize(const std::string& path) {
    gFolderSizeTotal = 0;
    AddFolderSize(path);
    return gFolderSizeTotal;
}

FsError CopyFileNoReplace(const std::string& from, const std::string& to, SharedWord<uint8_t>* progress) {
    FsFile* source = nullptr;
    FsError error = FsOpen(from.c_str(), kFsOpenExisting, &source);
    if (error != kFsOk) return error;
    FsFile* target = nullptr;
    error = FsOpen(to.c_str(), kFsCreateNew, &target);
    if (error != kFsOk) {
        FsClose(source);
        return error;
    }
    const int64_t total = FsFileSize(source);
    std::vector<uint8_t> block(kCopyBlockBytes);
    int64_t copied = 0;
    // An empty file counts as complete at once, and the division below is never reached with a
    // total of 0.
    if (progress) *progress = total > 0 ? 0 : 100;
    while (error == kFsOk) {
        uint32_t read = 0, written = 0;
        error = FsRead(source, block.data(), kCopyBlockBytes, &read);
        if (error != kFsOk || read == 0) break;
        error = FsWrite(target, block.data(), read, &written);
        copied += written;
        // Percent of the current file: one 64 KiB block of a 256 KiB file gives 25.
        if (progress && total > 0) *progress = static_cast<uint8_t>(copied * 100 / total);
    }
    if (error == kFsOk) error = FsSync(target);
    // An error from closing counts as a failed copy, since data may not have been written until
    // then.
    const FsError closed = FsClose(target);
    if (error == kFsOk) error = closed;
    FsClose(source);
    // The target was opened as a new file, so this removes only the partial copy and never a file
    // that was there before.
    if (error != kFsOk) FsDelete(to.c_str());
    return error;
}

bool StartDeleteWorker(std::vector<std::string> paths) {
    auto* job = new DeleteJob{std::move(paths)};
    // On success the worker frees the job, so it must not be touched here again; on refusal it is
    // still ours to delete.
    if (StartWorker("file delete", DeleteWorker, job)) return true;
    delete job;
    return false;
}

bool StartCopyFilesWorker(std::vector<std::string> paths, std::string destinationRoot) {
    auto* job = new CopyJob{std::move(paths), std::move(destinationRoot)};
    if (StartWorker("file copy", CopyWorker, job)) return true;
    delete job;
    return false;
}

// Returns 1 only when the new file has taken the target's name. Until the rename the old file is
// untouched, so a failed save costs nothing.
int ReplaceConfigurationFile(const char* target) {
    if (!target || RejectIfRunning() != 0) return 0;
    // The new image goes beside the old file under a name of its own.
    std::string base(target);
    // Cuts the four characters of the extension: SETUP.cnf becomes SETUP~new.
    if (base.size() >= kExtensionLength) base.resize(base.size() - kExtensionLength);
    base += kReplacementSuffix;
    char path[kCurrentFilePathSize + 8];
    if (base.size() + kExtensionLength >= kCurrentFilePathSize) return 0;
    std::snprintf(path, sizeof path, "%s", base.c_str());
    // Clears away a file of that name left by an earlier attempt before the save.
    DeleteDataFile((base + ".cnf").c_str());
    SaveConfigurationFile(path);
    if (gRecordingStatus.load() != kSavedWhole) return 0;  // the save said why; the old file stays
    if (FsRename(path, target) != kFsOk) {
        DeleteDataFile(path);
        PostUiCommand(kUiCommandErrorText, Tr(kTxtFwSauvegardeRefusee));
        return 0;
    }
    FsSyncFolderOf(target);
    return 1;
}

void ReplaceConfigurationAction() {
    char target[kCurrentFilePathSize];
    // Works on its own copy, so the target stays the same even if the current path changes during
    // the save.
    std::snprintf(target, sizeof target, "%s", gCurrentFilePath);
    ReplaceConfigurationFile(target);
    PostUiCommand(kRefreshFileWindowCommand, nullptr);
}

void SaveNamedConfigurationAction() {
    SaveConfigurationAction();
    PostUiCommand(kRefreshFileWindowCommand, nullptr);
}
