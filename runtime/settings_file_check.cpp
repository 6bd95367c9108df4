#include "runtime/settings_file_check.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/saved_state.h"
#include "core/setup_files.h"
#include "runtime/console_report.h"
#include "runtime/start_system.h"
#include "storage/file_layer.h"

namespace {

constexpr uint32_t kCopyChunkBytes = 64 * 1024;

std::string ConfigPath(const std::string& name) { return std::string(gConfigFolder) + name; }

// -1 when the file cannot be opened.
int64_t FileSize(const std::string& path) {
    DataFileHandle file = nullptr;
    if (OpenDataFile(path.c_str(), 1, &file) != 0) return -1;
    const int64_t size = GetDataFileSize(file);
    CloseDataFile(&file);
    return size;
}

// 0, or the file layer's error code.
uint32_t CopyWholeFile(const std::string& from, const std::string& to) {
    DataFileHandle in = nullptr;
    DataFileHandle out = nullptr;
    if (OpenDataFile(from.c_str(), 1, &in) != 0) return SaveLastFileError();
    uint32_t error = CreateDataFile(to.c_str(), 0, &out);
    std::vector<uint8_t> chunk(kCopyChunkBytes);
    uint32_t read = 0;
    while (error == 0 && (error = ReadFileBlock(in, chunk.data(), kCopyChunkBytes, &read)) == 0 && read > 0) {
        uint32_t written = 0;
        error = WriteFileBlock(out, chunk.data(), read, &written);
    }
    CloseDataFile(&in);
    const uint32_t closed = CloseDataFile(&out);
    return error != 0 ? error : closed;
}

void Keep(const char* name, int64_t size, const std::string& fallback) {
    const std::string kept = std::string(name) + ".bad";
    const uint32_t error = CopyWholeFile(ConfigPath(name), ConfigPath(kept));
    const std::string outcome = error == 0 ? "kept as FlashDisk/" + kept
                                           : "could not be kept as FlashDisk/" + kept + " (error " +
                                                 std::to_string(error) + ")";
    ConsoleSay("FlashDisk/%s is %lld bytes: %s; %s", name, static_cast<long long>(size), fallback.c_str(),
               outcome.c_str());
}

}  // namespace

void KeepRefusedSettingsFiles() {
    const int64_t setup = FileSize(ConfigPath("qes580.cnf"));
    if (setup >= 0 && !IsSetupFileSize(setup)) Keep("qes580.cnf", setup, "no setup file's size, the default setup is taken");
    // Start-up creates an empty state file where there was none: that one
    // holds nothing to keep.
    const int64_t state = FileSize(ConfigPath("qes580.bbb"));
    if (state > 0 && state != static_cast<int64_t>(kSavedStateSize)) {
        const int64_t taken = std::min<int64_t>(state, kSavedStateSize);
        Keep("qes580.bbb", state, "not " + std::to_string(kSavedStateSize) + ", only its first " +
                                      std::to_string(taken) + " bytes are taken");
    }
}
