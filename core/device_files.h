// Device files: the files that belong to the unit itself rather than to a
// measurement set-up. They live in gConfigFolder ("\FlashDisk\"):
//   "Etal%05d.bin", "Etal%05d_Fac.bin"  calibration, user and factory copy
//   "ConfApp.bin"                       application configuration
//   "Sniffeur.bin"                      usage counters
//   "NumSoudure.bin"                    cold-junction sensor number of module A
// Every image below is the exact, little-endian content of its file.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/os/os_shared_word.h"

// Words 0..16 belong to the calibres 0.001 to 200 (word k - 1 to calibre
// index k); words 17 and 18 are carried along unchecked.
constexpr int kCalibrationWords = 19;
constexpr int kCheckedCalibrationWords = 17;
// 0..3: references 100, 200, 500, 1000 of the low resistance range;
// 4..7: references 1000, 2000, 5000, 10000 of the high range.
constexpr int kReferenceWords = 8;

#pragma pack(push, 2)
struct CalibrationRecord {
    uint16_t gainWords[kCalibrationWords];
    int16_t offsetWords[kCalibrationWords];  // ADC counts around 32768
    uint16_t referenceWords[kReferenceWords];
};

struct AppConfig {
    uint16_t serialNumber;      // 0xFFFF when "ConfApp.bin" is missing
    uint8_t minimumBacklight;   // lowest level the user can set
    int8_t batteryCorrection;   // thousandths, -100..100
    uint8_t batteryFitted;      // the battery monitor runs
    uint8_t demonstrationMode;  // start-up runs on synthetic frames
};

// Seconds, counted once a second by the hardware tick.
struct UsageCounters {
    uint32_t poweredOnSeconds;
    uint32_t highSupplySeconds;  // battery monitor reading above 13000
    uint32_t paperChartSeconds;
    uint32_t memoryAcquisitionSeconds;
    uint32_t fileAcquisitionSeconds;
    uint32_t powerAnalysisSeconds;
};
#pragma pack(pop)

static_assert(sizeof(CalibrationRecord) == 92);
static_assert(offsetof(CalibrationRecord, gainWords) == 0);
static_assert(offsetof(CalibrationRecord, offsetWords) == 38);
static_assert(offsetof(CalibrationRecord, referenceWords) == 76);
static_assert(sizeof(AppConfig) == 6);
static_assert(offsetof(AppConfig, serialNumber) == 0);
static_assert(offsetof(AppConfig, minimumBacklight) == 2);
static_assert(offsetof(AppConfig, batteryCorrection) == 3);
static_assert(offsetof(AppConfig, batteryFitted) == 4);
static_assert(offsetof(AppConfig, demonstrationMode) == 5);
static_assert(sizeof(UsageCounters) == 24);
static_assert(offsetof(UsageCounters, poweredOnSeconds) == 0);
static_assert(offsetof(UsageCounters, highSupplySeconds) == 4);
static_assert(offsetof(UsageCounters, paperChartSeconds) == 8);
static_assert(offsetof(UsageCounters, memoryAcquisitionSeconds) == 12);
static_assert(offsetof(UsageCounters, fileAcquisitionSeconds) == 16);
static_assert(offsetof(UsageCounters, powerAnalysisSeconds) == 20);

// Bits of gCalibrationStatus; the start-up summary letters in brackets.
constexpr uint16_t kCalibrationGainFault = 1u << 0;       // "G "
constexpr uint16_t kCalibrationOffsetFault = 1u << 1;     // "O "
constexpr uint16_t kCalibrationReferenceFault = 1u << 2;  // "Pt "
constexpr int kCalibrationModuleFaultBit = 4;             // + module 0..9, "Ti "

// The application folder; every device and setup file lives there.
extern char gConfigFolder[16];
extern CalibrationRecord gCalibration;
extern AppConfig gAppConfig;
extern UsageCounters gUsageCounters;
// Module A's cold-junction sensor number, kept for when it does not answer.
extern uint32_t gNumSoudure;
extern uint16_t gCalibrationStatus;
// 1 when the calibration was not loaded or any status bit is set.
extern SharedWord<uint8_t> gCalibrationMissing;
// Creation times (system file times) of the calibration file last loaded:
// taken before it is opened, and once more afterwards for the service pages.
extern uint64_t gCalibrationTime;
extern uint64_t gCalibrationFileTime;

// The file name of a calibration copy, in gConfigFolder. size >= 32.
void BuildCalibrationPath(int factory, char* path, size_t size);

void LoadDeviceFiles();
void LoadNumSoudureFile();
void LoadCalibrationFile(int factory);
// The savers answer 0 or the file layer's error code of the first failure.
uint32_t SaveNumSoudureFile();
uint32_t SaveAppConfig();
uint32_t SaveUsageCounters();
uint32_t SaveCalibrationFile(int factory);
uint32_t SaveCalibrationFiles();
// 1: SaveCalibrationFiles also writes the factory copy, then clears it.
inline uint8_t gWriteFactoryCalibration = 0;

void CheckCalibrationRecord(int repair);
// Each word outside minimum..maximum takes the replacement when keep is 0 or
// repair is 1. Returns 1 when any word was outside.
int ClampUnsignedWords(uint16_t minimum, uint16_t maximum, uint16_t replacement, uint16_t* words,
                       int count, int keep, int repair);
int ClampSignedWords(int16_t minimum, int16_t maximum, int16_t replacement, int16_t* words,
                     int count, int keep, int repair);
// One reference word against 45001..54999: outside sets the reference bit
// and, with repair, takes the replacement.
void CheckReferenceWord(uint16_t* word, int repair, uint16_t replacement);
void NoOpCalibrationHook();
