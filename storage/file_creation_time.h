// The creation time of a file, as a system file time (100 ns since 1601).
//
// Placeholder until the file copies are built: the host keeps no portable
// creation time, so the file's last write time, found by listing its
// folder, stands for it.
#pragma once
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fs/instrument_fs.h"

namespace file_creation_time_detail {

inline bool SameNameNoCase(const std::string& a, const char* b) {
    if (a.size() != strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

// Seconds between 1601-01-01 and 1970-01-01, in file-time units.
constexpr int64_t kUnixEpochFileTime = 116444736000000000;
constexpr int64_t kFileTimeUnitsPerSecond = 10000000;

}  // namespace file_creation_time_detail

// Leaves *fileTime unchanged when the file cannot be found.
inline void GetFileCreationTime(const char* path, uint64_t* fileTime) {
    using namespace file_creation_time_detail;
    const char* name = strrchr(path, '\\');
    if (name == nullptr) return;
    ++name;
    const std::string folder(path, static_cast<size_t>(name - path));
    std::vector<FsEntry> entries;
    if (FsListFolder(folder.c_str(), &entries) != kFsOk) return;
    for (const FsEntry& entry : entries) {
        if (entry.folder || !SameNameNoCase(entry.name, name)) continue;
        const int64_t time = entry.modifiedUnix * kFileTimeUnitsPerSecond + kUnixEpochFileTime;
        *fileTime = time < 0 ? 0 : static_cast<uint64_t>(time);
        return;
    }
}
