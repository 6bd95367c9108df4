#include "storage/firmware_package.h"

#include <strings.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "platform/fs/instrument_fs.h"
#include "core/file_layer.h"

SharedWord<uint8_t> gFirmwareUpdateFailed = 0;

namespace {

constexpr char kUsbRoot[] = "\\USB HD";
constexpr char kApplicationFolder[] = "\\FlashDisk\\";
constexpr char kCheckMark[] = "CHK=";
constexpr size_t kCheckMarkLength = 4;
// The check line starts 19 to 5 bytes before the end; entries end more than
// 20 bytes before it.
constexpr size_t kCheckSearchFirst = 19;
constexpr size_t kCheckSearchLast = 5;
constexpr size_t kEntryGap = 20;
constexpr size_t kSizeDigitsMax = 10;

// The earliest "CHK=" of the package's tail, or size when there is none.
size_t FindCheckMark(const uint8_t* data, size_t size) {
    for (size_t back = kCheckSearchFirst; back >= kCheckSearchLast; --back) {
        if (back > size) continue;
        if (memcmp(data + size - back, kCheckMark, kCheckMarkLength) == 0) return size - back;
    }
    return size;
}

bool CheckValueMatches(const uint8_t* data, size_t size, size_t mark) {
    uint64_t value = 0;
    size_t at = mark + kCheckMarkLength;
    if (at >= size || data[at] < '0' || data[at] > '9') return false;
    for (; at < size && data[at] >= '0' && data[at] <= '9'; ++at) {
        value = value * 10 + (data[at] - '0');
        if (value > UINT32_MAX) return false;
    }
    uint32_t sum = kFirmwarePackageConstant;
    for (size_t i = 0; i < mark; ++i) sum += data[i];
    return value == sum;
}

// A NUL-terminated field starting at *at and ending before end.
bool TakeField(const uint8_t* data, size_t end, size_t* at, std::string* field) {
    const void* nul = memchr(data + *at, '\0', end - *at);
    if (nul == nullptr) return false;
    const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(nul) - (data + *at));
    field->assign(reinterpret_cast<const char*>(data + *at), length);
    *at += length + 1;
    return true;
}

bool TakeSize(const std::string& text, size_t* size) {
    if (text.empty() || text.size() > kSizeDigitsMax) return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    *size = static_cast<size_t>(value);
    return value <= SIZE_MAX;
}

std::string ApplicationPath(const std::string& name) { return std::string(kApplicationFolder) + name; }

// The first package of the key's root in listing order, or "".
std::string FindPackageName(uint64_t* size) {
    std::vector<FsEntry> entries;
    if (FsListFolder(kUsbRoot, &entries) != kFsOk) return "";
    for (const FsEntry& entry : entries) {
        if (entry.folder || strncasecmp(entry.name.c_str(), kFirmwarePackagePrefix, strlen(kFirmwarePackagePrefix)) != 0) {
            continue;
        }
        *size = entry.size;
        return entry.name;
    }
    return "";
}

uint64_t FlashDiskFreeBytes() {
    uint64_t freeBytes = 0;
    return FsFreeSpace(kApplicationFolder, &freeBytes, nullptr) == kFsOk ? freeBytes : 0;
}

// The package whole, read from its copy in the application folder.
bool ReadPackage(const std::string& path, uint8_t* buffer, uint64_t size) {
    DataFileHandle file = nullptr;
    if (OpenDataFile(path.c_str(), 1, &file) != 0) return false;
    uint32_t read = 0;
    const bool whole = GetDataFileSize(file) == static_cast<int64_t>(size) &&
                       ReadFileBlock(file, buffer, static_cast<uint32_t>(size), &read) == 0 && read == size;
    CloseDataFile(&file);
    return whole;
}

bool CopyPackage(const std::string& name, const std::string& copy, uint8_t* buffer, uint64_t size) {
    DataFileHandle file = nullptr;
    const std::string source = std::string(kUsbRoot) + "\\" + name;
    if (OpenDataFile(source.c_str(), 1, &file) != 0) return false;
    uint32_t read = 0;
    const bool whole = ReadFileBlock(file, buffer, static_cast<uint32_t>(size), &read) == 0 && read == size;
    CloseDataFile(&file);
    return whole && WriteDataFileWhole(copy.c_str(), buffer, static_cast<uint32_t>(size)) == 0;
}

}  // namespace

bool ParseFirmwarePackage(const uint8_t* data, size_t size, std::vector<FirmwareEntry>* entries) {
    entries->clear();
    const size_t mark = FindCheckMark(data, size);
    if (mark == size || !CheckValueMatches(data, size, mark)) return false;
    size_t at = 0;
    while (mark - at > kEntryGap) {
        FirmwareEntry entry;
        std::string sizeText;
        if (!TakeField(data, mark, &at, &entry.name) || !TakeField(data, mark, &at, &sizeText) ||
            !TakeSize(sizeText, &entry.size)) {
            break;
        }
        if (entry.name.size() > kFirmwareEntryNameMax || !IsPlainFileName(entry.name.c_str()) ||
            entry.size > mark - at) {
            break;
        }
        entry.offset = at;
        at += entry.size;
        entries->push_back(std::move(entry));
        // The last bytes before the check line are read as no entry: a NUL
        // among them is an entry that would be left unwritten unseen.
        if (mark - at <= kEntryGap) {
            if (memchr(data + at, '\0', mark - at) == nullptr) return true;
            break;
        }
    }
    entries->clear();
    return false;
}

int InstallFirmwarePackage() {
    uint64_t size = 0;
    const std::string name = FindPackageName(&size);
    // The package and its copy are read whole: a 32-bit size, a name that
    // stays in the application folder, and room on the flash disk.
    if (name.empty() || size == 0 || size > UINT32_MAX || !IsPlainFileName(name.c_str()) ||
        size > FlashDiskFreeBytes()) {
        return 1;
    }
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size]);
    if (!buffer) return 1;
    const std::string copy = ApplicationPath(name);
    if (!CopyPackage(name, copy, buffer.get(), size) || !ReadPackage(copy, buffer.get(), size)) return 1;
    std::vector<FirmwareEntry> entries;
    if (!ParseFirmwarePackage(buffer.get(), size, &entries)) return 1;
    uint64_t needed = 0;
    for (const FirmwareEntry& entry : entries) needed += entry.size;
    if (needed > FlashDiskFreeBytes()) return 1;
    // Each file is whole or untouched: written beside its old one, then
    // put in its place.
    for (const FirmwareEntry& entry : entries) {
        const std::string path = ApplicationPath(entry.name);
        if (WriteDataFileWhole(path.c_str(), buffer.get() + entry.offset, static_cast<uint32_t>(entry.size)) != 0) {
            return 1;
        }
    }
    DeleteDataFile(copy.c_str());
    return 0;
}

void CheckFirmwarePackage() {
    if (InstallFirmwarePackage() != 0) gFirmwareUpdateFailed = 1;
}
