#include "runtime/settings_file_check.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "core/device_files.h"
#include "core/saved_state.h"
#include "core/setup_files.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "core/console_report.h"
#include "platform/fs/instrument_fs.h"
#include "core/ui_command.h"
#include "core/file_layer.h"
#include "storage/recording_writer.h"

namespace {

constexpr uint32_t kCopyChunkBytes = 64 * 1024;

std::string ConfigPath(const std::string& name) { return std::string(gConfigFolder) + name; }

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

// The names of the copies kept (or of the files that could not be taken),
// for the message window once the screen is up.
std::string gDamagedFiles;
char gDamagedMessage[512];

void NoteDamaged(const std::string& name) {
    if (!gDamagedFiles.empty()) gDamagedFiles += ", ";
    gDamagedFiles += name;
}

// 0, or the file layer's error code.
uint32_t CopyOrMove(const std::string& from, const std::string& to, bool move) {
    if (!move) return CopyWholeFile(from, to);
    const FsError error = FsRename(from.c_str(), to.c_str());
    SetPlatformFileError(error);
    return error == kFsOk ? 0 : SaveLastFileError();
}

// move: the file is set aside, so that start-up finds none and starts from
// the defaults; otherwise a copy is kept and start-up takes what it can.
void Keep(const std::string& name, const std::string& what, const std::string& fallback, bool move = false) {
    const std::string kept = name + ".bad";
    const uint32_t error = CopyOrMove(ConfigPath(name), ConfigPath(kept), move);
    const std::string outcome = error == 0 ? (move ? "set aside as FlashDisk/" : "kept as FlashDisk/") + kept
                                           : "could not be kept as FlashDisk/" + kept + " (error " +
                                                 std::to_string(error) + ")";
    ConsoleSay("FlashDisk/%s %s: %s; %s", name.c_str(), what.c_str(), fallback.c_str(), outcome.c_str());
    NoteDamaged(error == 0 ? kept : name);
}

std::string Bytes(uint64_t size) { return "is " + std::to_string(size) + " bytes"; }

// The file's first size bytes into out (what it lacks stays as it was);
// false when it cannot be opened.
bool ReadFront(const std::string& path, void* out, uint32_t size) {
    DataFileHandle file = nullptr;
    if (OpenDataFile(path.c_str(), 1, &file) != 0) return false;
    uint32_t read = 0;
    ReadFileBlock(file, out, size, &read);
    CloseDataFile(&file);
    return true;
}

uint16_t FirstWord(const std::string& path) {
    uint16_t word = 0;
    ReadFront(path, &word, sizeof word);
    return word;
}

// The bytes the range tables bound: a setup with any of them out of range
// is one the validation repairs, not one the instrument wrote.
bool SetupFieldsInRange(const std::string& path) {
    std::vector<uint8_t> setup(kSetupRecordSize, 0);
    if (!ReadFront(path, setup.data(), static_cast<uint32_t>(setup.size()))) return true;
    int count = 0;
    const SetupRangeRow* rows = SetupByteRanges(&count);
    for (int r = 0; r < count; ++r) {
        const SetupRangeRow& row = rows[r];
        if (row.inSavedState) continue;
        for (int i = 0; i < row.count; ++i) {
            const uint8_t value = setup[row.offset + i];
            if (value < row.minimum || value > row.maximum) return false;
        }
    }
    return true;
}

void CheckSetupFile(const FsEntry& entry) {
    const char* name = "qes580.cnf";
    if (entry.folder) {
        ConsoleSay("FlashDisk/%s is a folder: the default setup is taken, and no setup can be saved", name);
        NoteDamaged(name);
        return;
    }
    const int64_t size = static_cast<int64_t>(entry.size);
    if (!IsSetupFileSize(size)) {
        Keep(name, Bytes(entry.size), "no setup file's size, the default setup is taken");
        return;
    }
    if (size != static_cast<int64_t>(kSetupRecordSize)) {
        Keep(name, Bytes(entry.size), "a setup of an older format, imported into this one");
        return;
    }
    const uint16_t version = FirstWord(ConfigPath(name));
    if (version != kSetupFormatVersion) {
        Keep(name,
             "is of format version " + std::to_string(version) + ", not " + std::to_string(kSetupFormatVersion),
             "the default setup is taken");
        return;
    }
    if (SetupFieldsInRange(ConfigPath(name))) return;
    Keep(name, "holds values no setup has", "they are repaired and the rest of the setup is taken");
}

// The fields of the state whose values name something: a file with any of
// them out of range holds no state the instrument wrote.
struct StateField {
    size_t offset;
    uint8_t highest;
};
constexpr StateField kStateFields[] = {
    {offsetof(SavedState, Language), 5},      {offsetof(SavedState, AcquisitionState), 4},
    {offsetof(SavedState, RecordKeyRun), 1},  {offsetof(SavedState, ChartRunState), 2},
    {offsetof(SavedState, ActiveUse), 2},     {offsetof(SavedState, MediumChoice1), 1},
    {offsetof(SavedState, AutoDimEnabled), 1},
};

bool StateFieldsInRange(const std::string& path) {
    SavedState state{};
    if (!ReadFront(path, &state, sizeof state)) return true;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&state);
    for (const StateField& field : kStateFields) {
        if (bytes[field.offset] > field.highest) return false;
    }
    return true;
}

void CheckStateFile(const FsEntry& entry) {
    const char* name = "qes580.bbb";
    // Start-up creates an empty state file where there was none: that one
    // holds nothing to keep.
    if (entry.folder || entry.size == 0) return;
    if (entry.size != kSavedStateSize) {
        const uint64_t taken = std::min<uint64_t>(entry.size, kSavedStateSize);
        Keep(name, Bytes(entry.size),
             "not " + std::to_string(kSavedStateSize) + ", only its first " + std::to_string(taken) +
                 " bytes are taken");
        return;
    }
    if (StateFieldsInRange(ConfigPath(name))) return;
    Keep(name, "holds values no state has", "the state starts from its defaults", true);
}

// "Etal12345.bin" and "Etal12345_Fac.bin", whatever the serial number.
bool IsCalibrationFileName(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    const bool user = name.size() == 13 && name.compare(9, 4, ".bin") == 0;
    const bool factory = name.size() == 17 && name.compare(9, 8, "_fac.bin") == 0;
    if (!(user || factory) || name.compare(0, 4, "etal") != 0) return false;
    return std::all_of(name.begin() + 4, name.begin() + 9, [](char c) { return c >= '0' && c <= '9'; });
}

void CheckCalibrationFile(const FsEntry& entry) {
    // A missing user copy is created empty by its first read.
    if (entry.folder || entry.size == 0 || entry.size == sizeof(CalibrationRecord)) return;
    Keep(entry.name, Bytes(entry.size),
         "not a calibration of " + std::to_string(sizeof(CalibrationRecord)) +
             " bytes, only what it holds is taken and the calibration check repairs the rest");
}

}  // namespace

void KeepRefusedSettingsFiles() {
    std::vector<FsEntry> entries;
    if (FsListFolder(gConfigFolder, &entries) != kFsOk) return;
    for (const FsEntry& entry : entries) {
        if (StrDiffersNoCase(entry.name.c_str(), "qes580.cnf") == 0) CheckSetupFile(entry);
        if (StrDiffersNoCase(entry.name.c_str(), "qes580.bbb") == 0) CheckStateFile(entry);
        if (IsCalibrationFileName(entry.name)) CheckCalibrationFile(entry);
    }
}

void NoteRegistrySetAside(const char* name, const char* aside) {
    ConsoleSay("FlashDisk/%s could not be read: the registry starts empty; set aside as FlashDisk/%s", name, aside);
    NoteDamaged(aside);
}

void PostDamagedFilesMessage() {
    if (gDamagedFiles.empty()) return;
    snprintf(gDamagedMessage, sizeof gDamagedMessage, "FlashDisk: %s", gDamagedFiles.c_str());
    PostUiCommand(kUiCommandErrorText, gDamagedMessage);
}
