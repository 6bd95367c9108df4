#include "platform/fs/instrument_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

struct MediumRow {
    FsMedium medium;
    const char* name;  // the instrument's name, also the folder's name under ROOT
};

const MediumRow kMedia[] = {
    {kFsFlashDisk, "FlashDisk"},
    {kFsSdCard, "SD card"},
    {kFsUsbDisk, "USB HD"},
};

// Set once at start, before any other thread exists; only read afterwards.
std::string gRoot;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The instrument's file systems fold ASCII letters only; other bytes are
// Windows-1252 characters that must match exactly.
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualFold(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

// Empty components are dropped, so doubled and trailing separators collapse.
FsError SplitPath(std::string_view path, std::vector<std::string_view>* parts) {
    if (path.empty() || !IsSeparator(path[0])) return kFsInvalidName;
    if (path.find(':') != std::string_view::npos) return kFsInvalidName;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = start;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        std::string_view part = path.substr(start, end - start);
        if (part == "." || part == "..") return kFsInvalidName;
        if (!part.empty()) parts->push_back(part);
        start = end + 1;
    }
    return parts->empty() ? kFsInvalidName : kFsOk;
}

const MediumRow* FindMedium(std::string_view name) {
    for (const MediumRow& row : kMedia) {
        if (EqualFold(name, row.name)) return &row;
    }
    return nullptr;
}

bool IsFolder(const std::string& hostPath) {
    struct stat st {};
    return stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Of several names equal without regard to case, the first in byte order,
// so that the choice does not depend on the order of the folder's entries.
bool ScanFolder(const std::string& folder, std::string_view part, std::string* name, unsigned char* type) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return false;
    bool found = false;
    while (const dirent* entry = readdir(dir)) {
        std::string_view candidate(entry->d_name);
        if (!EqualFold(candidate, part)) continue;
        if (found && candidate >= *name) continue;
        name->assign(candidate);
        *type = entry->d_type;
        found = true;
    }
    closedir(dir);
    return found;
}

// The host's spelling of `part` inside `folder`; an exact match wins, and
// costs a single look.
bool FindEntry(const std::string& folder, std::string_view part, std::string* name, bool* isLink) {
    struct stat st {};
    std::string candidate = folder + '/';
    candidate.append(part);
    if (lstat(candidate.c_str(), &st) == 0) {
        name->assign(part);
        *isLink = S_ISLNK(st.st_mode);
        return true;
    }
    unsigned char type = DT_UNKNOWN;
    if (errno != ENOENT || !ScanFolder(folder, part, name, &type)) return false;
    *isLink = type == DT_LNK;
    if (type != DT_UNKNOWN) return true;
    candidate = folder + '/' + *name;  // file systems that do not give the type
    *isLink = lstat(candidate.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    return true;
}

bool RealPath(const std::string& path, std::string* real) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return false;
    real->assign(resolved);
    free(resolved);
    return true;
}

bool IsBelow(const std::string& inner, const std::string& outer) {
    if (inner.size() <= outer.size() || inner.compare(0, outer.size(), outer) != 0) return false;
    return outer.back() == '/' || inner[outer.size()] == '/';
}

// A link that cannot be followed (dangling, unreadable) cannot be shown to
// stay inside, so it is refused as well.
bool StaysInsideMedium(const std::string& mediumFolder, const std::string& deepestExisting) {
    std::string realRoot, realMedium, realDeepest;
    if (!RealPath(gRoot, &realRoot) || !RealPath(mediumFolder, &realMedium)) return false;
    if (!RealPath(deepestExisting, &realDeepest)) return false;
    if (!IsBelow(realMedium, realRoot)) return false;
    return realDeepest == realMedium || IsBelow(realDeepest, realMedium);
}

}  // namespace

void FsSetRoot(const std::string& hostRoot) {
    gRoot = hostRoot;
    while (gRoot.size() > 1 && gRoot.back() == '/') gRoot.pop_back();
}

const std::string& FsRoot() { return gRoot; }

std::string FsMediumFolder(FsMedium medium) {
    for (const MediumRow& row : kMedia) {
        if (row.medium == medium) return gRoot + '/' + row.name;
    }
    return std::string();
}

bool FsMediumPresent(FsMedium medium) {
    std::string folder = FsMediumFolder(medium);
    return !gRoot.empty() && !folder.empty() && IsFolder(folder);
}

FsError FsResolveHost(const char* path, FsHostPath* resolved) {
    if (path == nullptr || resolved == nullptr) return kFsInvalidParameter;
    if (gRoot.empty()) return kFsNotReady;
    std::vector<std::string_view> parts;
    FsError error = SplitPath(path, &parts);
    if (error != kFsOk) return error;
    const MediumRow* medium = FindMedium(parts[0]);
    if (medium == nullptr) return kFsInvalidName;
    std::string mediumFolder = FsMediumFolder(medium->medium);
    struct stat st {};
    if (lstat(mediumFolder.c_str(), &st) != 0) return kFsPathNotFound;
    bool sawLink = S_ISLNK(st.st_mode);
    if (!S_ISDIR(st.st_mode) && !(sawLink && IsFolder(mediumFolder))) return kFsPathNotFound;

    bool existing = true;
    std::string host = mediumFolder;
    std::string deepest = mediumFolder;
    std::string name;
    for (size_t i = 1; i < parts.size(); ++i) {
        bool isLink = false;
        existing = existing && FindEntry(host, parts[i], &name, &isLink);
        host += '/';
        host.append(existing ? std::string_view(name) : parts[i]);
        if (!existing) continue;
        deepest = host;
        sawLink = sawLink || isLink;
    }
    // Plain entries below the medium folder cannot lead out of it; only a
    // link on the way makes the real paths worth their cost.
    if (sawLink && !StaysInsideMedium(mediumFolder, deepest)) return kFsInvalidName;

    resolved->host = std::move(host);
    resolved->medium = medium->medium;
    resolved->isMediumFolder = parts.size() == 1;
    return kFsOk;
}

FsError FsResolvePath(const char* path, std::string* hostPath, FsMedium* medium) {
    if (hostPath == nullptr) return kFsInvalidParameter;
    FsHostPath resolved;
    FsError error = FsResolveHost(path, &resolved);
    if (error != kFsOk) return error;
    *hostPath = std::move(resolved.host);
    if (medium != nullptr) *medium = resolved.medium;
    return kFsOk;
}
