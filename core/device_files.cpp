#include "core/device_files.h"

#include <bit>
#include <cstdio>

#include "core/file_creation_time.h"
#include "core/instrument_locks.h"
#include "core/module_record.h"
#include "core/setup_record.h"
#include "platform/os/os_sync.h"
#include "core/file_layer.h"

// The records are written and read as they lie in memory.
static_assert(std::endian::native == std::endian::little);

char gConfigFolder[16] = "\\FlashDisk\\";
CalibrationRecord gCalibration = {};
AppConfig gAppConfig = {};
UsageCounters gUsageCounters = {};
uint32_t gNumSoudure = 0;
uint16_t gCalibrationStatus = 0;
SharedWord<uint8_t> gCalibrationMissing = 0;
uint64_t gCalibrationTime = 0;
uint64_t gCalibrationFileTime = 0;

namespace {

constexpr size_t kPathSize = 64;
constexpr char kAppConfigName[] = "ConfApp.bin";
constexpr char kUsageCountersName[] = "Sniffeur.bin";
constexpr char kNumSoudureName[] = "NumSoudure.bin";
constexpr uint16_t kMissingSerialNumber = 0xFFFF;

// Every replacement lies just outside its range, so that a repaired record
// is still reported at the next check.
constexpr uint16_t kGainMinimum = 44563;
constexpr uint16_t kGainMaximum = 57670;
constexpr uint16_t kGainReplacement = 57671;
constexpr int16_t kOffsetLimit = 6600;
constexpr int16_t kOffsetReplacement = 6601;
constexpr uint16_t kReferenceMinimum = 45001;
constexpr uint16_t kReferenceMaximum = 54999;
// The lowest reference of each resistance range goes below the range, the
// others above it.
const uint16_t kReferenceReplacements[kReferenceWords] = {45000, 55000, 55000, 55000,
                                                          45000, 55000, 55000, 55000};
constexpr int16_t kColdJunctionLimit = 1000;  // hundredths of a degree
constexpr int16_t kColdJunctionReplacement = 1001;
// Upper half of the file time of 1 January 2015: a module whose adjustment
// is not later than that was never adjusted.
constexpr int32_t kEarliestAdjustmentTime = 0x01D02556;

void BuildConfigPath(const char* name, char* path, size_t size) {
    snprintf(path, size, "%.*s%s", static_cast<int>(sizeof gConfigFolder), gConfigFolder, name);
}

// Opened for reading and writing, so a missing file is created empty and
// leaves the image as the caller cleared it. 0 when it cannot be opened.
int ReadDeviceFile(const char* path, void* image, uint32_t size) {
    DataFileHandle file = nullptr;
    if (OpenDataFile(path, 0, &file) != 0) return 0;
    uint32_t read = 0;
    ReadFileBlock(file, image, size, &read);
    CloseDataFile(&file);
    return 1;
}

void ReadConfigFile(const char* name, void* image, uint32_t size) {
    char path[kPathSize];
    BuildConfigPath(name, path, sizeof path);
    ReadDeviceFile(path, image, size);
}

// A device file is replaced whole: a failed save keeps the previous file.
uint32_t WriteDeviceFile(const char* path, const void* image, uint32_t size) {
    return WriteDataFileWhole(path, image, size);
}

uint32_t WriteConfigFile(const char* name, const void* image, uint32_t size) {
    char path[kPathSize];
    BuildConfigPath(name, path, sizeof path);
    return WriteDeviceFile(path, image, size);
}

bool CanOpenForReading(const char* path) {
    DataFileHandle file = nullptr;
    if (OpenDataFile(path, 1, &file) != 0) return false;
    CloseDataFile(&file);
    return true;
}

uint32_t FirstError(uint32_t first, uint32_t next) { return first != 0 ? first : next; }

void SetCalibrationStatus(uint16_t bits) { gCalibrationStatus = static_cast<uint16_t>(gCalibrationStatus | bits); }

template <typename Word>
int ClampWords(Word minimum, Word maximum, Word replacement, Word* words, int count, int keep, int repair) {
    int outside = 0;
    for (int i = 0; i < count; ++i) {
        if (words[i] >= minimum && words[i] <= maximum) continue;
        outside = 1;
        if (keep == 0 || repair != 0) words[i] = replacement;
    }
    return outside;
}

void CheckModuleRecords(int repair) {
    // The count comes from module detection; the table never holds more.
    const int count = gModuleCount < kModuleSlots ? gModuleCount : kModuleSlots;
    for (int module = 0; module < count; ++module) {
        ModuleRecord& record = gModuleRecords[module];
        const int offsetOutside = ClampSignedWords(-kColdJunctionLimit, kColdJunctionLimit, kColdJunctionReplacement,
                                                   &record.coldJunctionOffset, 1, 1, repair);
        const bool notAdjusted = static_cast<int32_t>(record.adjustmentTime) <= kEarliestAdjustmentTime;
        if (offsetOutside || notAdjusted) SetCalibrationStatus(static_cast<uint16_t>(1u << (kCalibrationModuleFaultBit + module)));
    }
}

}  // namespace

void BuildCalibrationPath(int factory, char* path, size_t size) {
    char name[32];
    snprintf(name, sizeof name, "Etal%05d%s.bin", static_cast<int>(gAppConfig.serialNumber), factory ? "_Fac" : "");
    BuildConfigPath(name, path, size);
}

void LoadNumSoudureFile() {
    uint32_t value = 0;
    ReadConfigFile(kNumSoudureName, &value, sizeof value);
    gNumSoudure = value;
}

void LoadDeviceFiles() {
    LoadNumSoudureFile();
    AppConfig config = {};
    config.serialNumber = kMissingSerialNumber;
    ReadConfigFile(kAppConfigName, &config, sizeof config);
    gAppConfig = config;
    UsageCounters counters = {};
    ReadConfigFile(kUsageCountersName, &counters, sizeof counters);
    gUsageCounters = counters;
}

// Without a factory copy the unit counts as uncalibrated, whatever user copy
// it may hold.
void LoadCalibrationFile(int factory) {
    char path[kPathSize];
    BuildCalibrationPath(1, path, sizeof path);
    if (!CanOpenForReading(path)) {
        gCalibrationMissing = 1;
        return;
    }
    BuildCalibrationPath(factory, path, sizeof path);
    GetFileCreationTime(path, &gCalibrationTime);
    CalibrationRecord record = gCalibration;  // a short file replaces only its first bytes
    if (!ReadDeviceFile(path, &record, sizeof record)) gCalibrationMissing = 1;
    gCalibration = record;
    // Once more: the read may just have created the user copy.
    GetFileCreationTime(path, &gCalibrationFileTime);
}

uint32_t SaveNumSoudureFile() {
    const uint32_t value = gNumSoudure;
    return WriteConfigFile(kNumSoudureName, &value, sizeof value);
}

uint32_t SaveAppConfig() {
    const AppConfig config = gAppConfig;
    return WriteConfigFile(kAppConfigName, &config, sizeof config);
}

// The tick keeps counting meanwhile; a copy is written whole.
uint32_t SaveUsageCounters() {
    const UsageCounters counters = gUsageCounters;
    return WriteConfigFile(kUsageCountersName, &counters, sizeof counters);
}

uint32_t SaveCalibrationFile(int factory) {
    char path[kPathSize];
    BuildCalibrationPath(factory, path, sizeof path);
    snprintf(gCurrentFilePath, sizeof gCurrentFilePath, "%s", path);
    const CalibrationRecord record = gCalibration;
    const uint32_t error = WriteDeviceFile(path, &record, sizeof record);
    // A unit whose factory calibration is stored starts its working life:
    // its usage is counted from zero, but only once that copy is on disk.
    // The tick counts under the data lock.
    if (factory && error == 0) {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        if (hold.held()) gUsageCounters = {};
    }
    return error;
}

uint32_t SaveCalibrationFiles() {
    uint32_t error = SaveAppConfig();
    gCalibrationMissing = 0;
    error = FirstError(error, SaveCalibrationFile(0));
    if (gWriteFactoryCalibration != 0) {
        error = FirstError(error, SaveCalibrationFile(1));
        gWriteFactoryCalibration = 0;
    }
    return error;
}

int ClampUnsignedWords(uint16_t minimum, uint16_t maximum, uint16_t replacement, uint16_t* words,
                       int count, int keep, int repair) {
    return ClampWords(minimum, maximum, replacement, words, count, keep, repair);
}

int ClampSignedWords(int16_t minimum, int16_t maximum, int16_t replacement, int16_t* words,
                     int count, int keep, int repair) {
    return ClampWords(minimum, maximum, replacement, words, count, keep, repair);
}

void CheckReferenceWord(uint16_t* word, int repair, uint16_t replacement) {
    if (ClampUnsignedWords(kReferenceMinimum, kReferenceMaximum, replacement, word, 1, 1, repair)) {
        SetCalibrationStatus(kCalibrationReferenceFault);
    }
}

void CheckCalibrationRecord(int repair) {
    if (ClampUnsignedWords(kGainMinimum, kGainMaximum, kGainReplacement, gCalibration.gainWords,
                           kCheckedCalibrationWords, 1, repair)) {
        SetCalibrationStatus(kCalibrationGainFault);
    }
    if (ClampSignedWords(-kOffsetLimit, kOffsetLimit, kOffsetReplacement, gCalibration.offsetWords,
                         kCheckedCalibrationWords, 1, repair)) {
        SetCalibrationStatus(kCalibrationOffsetFault);
    }
    CheckModuleRecords(repair);
    for (int i = 0; i < kReferenceWords; ++i) {
        CheckReferenceWord(&gCalibration.referenceWords[i], repair, kReferenceReplacements[i]);
    }
    if (gCalibrationStatus != 0) gCalibrationMissing = 1;
}

void NoOpCalibrationHook() {}
