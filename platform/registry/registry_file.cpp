// The registry file on the flash disk, written as a whole through a synced
// temporary file and a rename, so that a power cut at any moment leaves the
// old file or the new one.
#include <unistd.h>

#include <atomic>

#include "platform/fs/instrument_fs.h"
#include "platform/registry/registry_test_hooks.h"
#include "platform/registry/registry_tree.h"

namespace {

std::atomic<int> g_crashPoint{kRegNoCrash};

void CrashPoint(RegCrashPoint point) {
    if (g_crashPoint.load() == point) _exit(kRegCrashExitCode);
}

std::string TemporaryPath(const std::string& path) { return path + ".tmp"; }

// "registry.dat" is set aside as "registry.bad".
std::string AsidePath(const std::string& path) {
    size_t folderEnd = path.find_last_of("\\/");
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || (folderEnd != std::string::npos && dot < folderEnd)) return path + ".bad";
    return path.substr(0, dot) + ".bad";
}

bool ReadAll(FsFile* file, std::string* text) {
    char chunk[16384];
    for (;;) {
        uint32_t done = 0;
        if (FsRead(file, chunk, sizeof chunk, &done) != kFsOk) return false;
        if (done == 0) return true;
        text->append(chunk, done);
    }
}

bool WriteBytes(FsFile* file, const char* bytes, size_t count) {
    uint32_t done = 0;
    return FsWrite(file, bytes, static_cast<uint32_t>(count), &done) == kFsOk && done == count;
}

bool WriteAll(FsFile* file, const std::string& text) {
    size_t half = text.size() / 2;
    if (!WriteBytes(file, text.data(), half)) return false;
    CrashPoint(kRegCrashMidWrite);
    return WriteBytes(file, text.data() + half, text.size() - half);
}

bool WriteSynced(const std::string& path, const std::string& text) {
    FsFile* file = nullptr;
    if (FsOpen(path.c_str(), kFsCreateAlways, &file) != kFsOk) return false;
    bool written = WriteAll(file, text) && FsSync(file) == kFsOk;
    return FsClose(file) == kFsOk && written;
}

}  // namespace

void RegistrySetCrashPointForTest(int point) { g_crashPoint.store(point); }

RegReadResult RegReadFile(const std::string& path, std::string* text) {
    FsFile* file = nullptr;
    FsError error = FsOpen(path.c_str(), kFsOpenExisting, &file);
    if (error == kFsFileNotFound || error == kFsPathNotFound) return kRegFileMissing;
    if (error != kFsOk) return kRegFileUnreadable;
    bool read = ReadAll(file, text);
    FsClose(file);
    return read ? kRegFileRead : kRegFileUnreadable;
}

bool RegWriteFile(const std::string& path, const std::string& text) {
    std::string temporary = TemporaryPath(path);
    if (!WriteSynced(temporary, text)) {
        FsDelete(temporary.c_str());
        return false;
    }
    CrashPoint(kRegCrashBeforeRename);
    if (FsRename(temporary.c_str(), path.c_str()) != kFsOk) {
        FsDelete(temporary.c_str());
        return false;
    }
    CrashPoint(kRegCrashAfterRename);
    // The file already holds the change: a folder that fails to sync is no
    // reason to undo it in memory, which would then disagree with the file.
    FsSyncFolderOf(path.c_str());
    return true;
}

void RegSetFileAside(const std::string& path) { FsRename(path.c_str(), AsidePath(path).c_str()); }

void RegDropTemporary(const std::string& path) {
    std::string temporary = TemporaryPath(path);
    if (FsExists(temporary.c_str())) FsDelete(temporary.c_str());
}
