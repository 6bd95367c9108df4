/*
 * Exercises input module detection, the record each module stores, and the module temperature
 * measurement against a simulated FPGA. A test fits module images into the fake, calls the code
 * under test, then checks the globals it filled and the register writes the fake logged. Results
 * live in globals that outlast a test, so both fixtures reset the ones they depend on first. The
 * temperature part feeds readings straight to the filter, then drives the measuring state machine
 * one call at a time.
 */
#include "acquisition/module_bus.h"

#include <gtest/gtest.h>

#include <cstring>

#include "acquisition/channel_conversion.h"
#include "acquisition/channel_programming.h"
#include "core/device_files.h"
#include "core/input_ranges.h"
#include "core/instrument_locks.h"
#include "core/setup_record.h"
#include "fake_fpga.h"
#include "support/temp_root.h"

namespace {

constexpr uint32_t kAdjusted = 0x01D70000;
// Word order of a record: offset, sensor number, then the adjustment time with its low word first,
// so 0x0000, 0x01D7 reads back as kAdjusted. The offset is signed and travels as two's complement:
// -25 is stored as 0xFFE7.
const std::array<uint16_t, 4> kRecordWords = {static_cast<uint16_t>(-25), 4711, 0x0000, 0x01D7};

class AcquisitionModuleBus : public FakeFpgaTest {
protected:
    void SetUp() override {
        FakeFpgaTest::SetUp();
        memset(&gSetup, 0, sizeof gSetup);
        memset(gModuleRecords, 0, sizeof gModuleRecords);
        gTenChannelVariant = 0;
        // Must start at zero, since the failed write test compares the whole status word with a
        // single fault bit.
        gCalibrationStatus = 0;
    }
    // A non-zero checksumError makes the image's checksum wrong while the module still answers.
    // Fitting a slot again replaces its image.
    void Fit(int slot, uint16_t checksumError = 0, std::array<uint16_t, 4> words = kRecordWords) {
        fake_.modules[slot].present = true;
        fake_.modules[slot].bytes = ModuleImage(words, checksumError);
    }
    TempRoot root_;
};

struct DetectionCase {
    const char* name;
    // Slots that get a valid module; detection starts from slot 0, so a gap in this list matters.
    std::vector<int> slots;
    int tenChannel;
    int modules;
    int channels;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DetectionCase; failures then print the case name instead of raw bytes.
void PrintTo(const DetectionCase& c, std::ostream* os) { *os << c.name; }

class AcquisitionModuleDetection : public AcquisitionModuleBus, public ::testing::WithParamInterface<DetectionCase> {};

TEST_P(AcquisitionModuleDetection, CountsModulesUpToTheFirstAbsentSlot) {
    const DetectionCase& c = GetParam();
    for (int slot : c.slots) Fit(slot);
    gTenChannelVariant = static_cast<uint32_t>(c.tenChannel);
    DetectInputModules();
    EXPECT_EQ(gModuleCount, c.modules);
    EXPECT_EQ(gInstalledChannels, c.channels);
    EXPECT_EQ(gAnalogChannelLimit, 204);
    // Only the last write counts here: detection may enable the bus as often as it needs, but must
    // end with it off.
    EXPECT_EQ(fake_.WritesTo(kFpgaRegModuleBusEnable).back(), 0) << "the bus is left disabled";
    EXPECT_EQ(fake_.WritesTo(kFpgaRegSlotCount).size(), 1u) << "the channels are programmed after detection";
}

// Each module brings 20 channels, or 10 in the ten-input variant, so three modules give 60 or 30.
// With slots 0 and 2 fitted the count stops at the empty slot 1, leaving one module. With none
// fitted one module is still assumed, so the channel count never drops to zero.
INSTANTIATE_TEST_SUITE_P(
    Acquisition, AcquisitionModuleDetection,
    ::testing::Values(DetectionCase{"OneModule", {0}, 0, 1, 20},
                      DetectionCase{"OneModuleTenInputs", {0}, 1, 1, 10},
                      DetectionCase{"ThreeModules", {0, 1, 2}, 0, 3, 60},
                      DetectionCase{"ThreeModulesTenInputs", {0, 1, 2}, 1, 3, 30},
                      DetectionCase{"TenModules", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, 10, 200},
                      DetectionCase{"GapEndsDetection", {0, 2}, 0, 1, 20},
                      DetectionCase{"NoModuleAssumesModuleA", {}, 0, 1, 20},
                      DetectionCase{"NoModuleTenInputs", {}, 1, 1, 10}),
    [](const ::testing::TestParamInfo<DetectionCase>& info) { return std::string(info.param.name); });

TEST_F(AcquisitionModuleBus, ProbeReadsTheRecordOverTheTwoWireBus) {
    Fit(3);
    EXPECT_EQ(ProbeInputModule(3), kProbeValid);
    EXPECT_EQ(gModuleRecords[3].coldJunctionOffset, -25);
    EXPECT_EQ(gModuleRecords[3].coldJunctionSensor, 4711);
    EXPECT_EQ(gModuleRecords[3].adjustmentTime, kAdjusted);
    EXPECT_EQ(ProbeInputModule(4), kProbeNoAnswer);
}

TEST_F(AcquisitionModuleBus, ProbeResults) {
    struct Row {
        const char* what;
        uint16_t checksumError;
        std::array<uint16_t, 4> words;
        int result;
        uint32_t timeAfter;
    };
    // The order matters: the valid row leaves kAdjusted in the record, so the zero after the
    // checksum row shows that the probe cleared it. The last row has a matching checksum but a
    // zero time stamp, which alone makes it blank.
    const Row rows[] = {
        {"valid", 0, kRecordWords, kProbeValid, kAdjusted},
        {"bad checksum clears the time stamp", 1, kRecordWords, kProbeChecksumError, 0},
        {"blank even with a matching checksum", 0, {1001, 7, 0, 0}, kProbeBlank, 0},
    };
    for (const Row& row : rows) {
        Fit(0, row.checksumError, row.words);
        EXPECT_EQ(ProbeInputModule(0), row.result) << row.what;
        EXPECT_EQ(gModuleRecords[0].adjustmentTime, row.timeAfter) << row.what;
    }
}

TEST_F(AcquisitionModuleBus, ModuleWithABadChecksumIsNotPresent) {
    Fit(0);
    Fit(1, 0x10);
    DetectInputModules();
    EXPECT_EQ(gModuleCount, 1);
    EXPECT_EQ(gModuleRecords[1].adjustmentTime, 0u);
}

TEST_F(AcquisitionModuleBus, AModuleAnsweringOnItsTenthProbeIsPresent) {
    // Both sides of the retry limit: after nine refusals the tenth probe finds module 1, while ten
    // refusals use up the tries and the count stays at 1.
    for (int refused : {9, 10}) {
        // The loop runs inside one test, so the globals and the fake are renewed by hand;
        // otherwise the second pass would start from the first pass's records.
        SetUp();
        fake_ = FakeFpga{};
        Fit(0);
        Fit(1);
        fake_.modules[1].readAddressesRefused = refused;
        DetectInputModules();
        EXPECT_EQ(gModuleCount, refused == 9 ? 2 : 1) << refused << " probes refused";
    }
}

TEST_F(AcquisitionModuleBus, ModuleASensorNumberComesFromItsRecordOrTheFile) {
    Fit(0);
    gNumSoudure = 0;
    DetectInputModules();
    EXPECT_EQ(gNumSoudure, 4711u);

    // A fresh fake has no modules fitted, so the number can no longer come from a record.
    fake_ = FakeFpga{};
    const uint32_t saved = 1234;
    // The file holds the bare four bytes of the number in the machine's own byte order.
    root_.Write("FlashDisk/NumSoudure.bin", std::string(reinterpret_cast<const char*>(&saved), sizeof saved));
    DetectInputModules();
    EXPECT_EQ(gNumSoudure, 1234u) << "module A absent: the device file";
}

TEST_F(AcquisitionModuleBus, RecordWriteStoresWordsAndChecksum) {
    Fit(0, 0, {0, 0, 0, 0});
    gModuleRecords[0] = {-120, 815, 0x00020003};
    EXPECT_EQ(WriteModuleRecord(0), 0);
    // The time 0x00020003 splits into 0x0003 then 0x0002, low word first, the same order the probe
    // reads.
    const std::array<uint16_t, 4> words = {static_cast<uint16_t>(-120), 815, 0x0003, 0x0002};
    EXPECT_EQ(fake_.modules[0].bytes, ModuleImage(words));
    EXPECT_EQ(gCalibrationStatus, 0);
    EXPECT_EQ(ProbeInputModule(0), kProbeValid) << "the record reads back";
}

TEST_F(AcquisitionModuleBus, RecordWriteToAnAbsentModuleFailsAndIsReported) {
    gModuleRecords[0] = {-120, 815, 0x00020003};
    EXPECT_EQ(WriteModuleRecord(0), 1);
    EXPECT_EQ(gCalibrationStatus, 1u << kCalibrationModuleFaultBit);
    EXPECT_EQ(gModuleRecords[0].coldJunctionSensor, 815) << "the record in memory stays";
}

class AcquisitionModuleTemperature : public FakeFpgaTest {
protected:
    void SetUp() override {
        FakeFpgaTest::SetUp();
        ResetModuleTemperatures();
        memset(gModuleTemperatureGlitches, 0, sizeof gModuleTemperatureGlitches);
        // A range or filter another test left would move the scan's slots.
        memset(gRangeIndex, 0, sizeof gRangeIndex);
        memset(gResistanceRange, 0, sizeof gResistanceRange);
        memset(gFilterControl, 0, sizeof gFilterControl);
    }
};

// The first two rows show the result falling as the sensor word nears the reference: a ratio of
// 0.5 gives 45.5 and a ratio of 1 gives -330. When either word is as low as 9999 the result is a
// fixed 70, a value the filter test below shows being rejected.
TEST_F(AcquisitionModuleTemperature, WordsGiveDegrees) {
    struct Row {
        uint16_t sensor;
        uint16_t reference;
        float degrees;
    };
    for (const Row& row : {Row{20000, 40000, 45.5f}, Row{30000, 30000, -330.0f}, Row{9999, 40000, 70.0f},
                           Row{20000, 9999, 70.0f}}) {
        EXPECT_FLOAT_EQ(ModuleTemperatureFromWords(row.sensor, row.reference), row.degrees);
    }
}

// The first reading replaces the start-up value outright. Later ones move the result by 1/32 of
// the difference: 30 + (33.2 - 30) / 32 = 30.1. Readings of -10.5, 50 and 70 leave it unchanged.
TEST_F(AcquisitionModuleTemperature, FilterStartsOnTheFirstReadingAndMovesByOneThirtySecond) {
    EXPECT_FLOAT_EQ(gModuleTemperature[2], 23.0f) << "the start-up value";
    AcceptModuleTemperature(2, 30.0f);
    EXPECT_FLOAT_EQ(gModuleTemperature[2], 30.0f);
    AcceptModuleTemperature(2, 33.2f);
    EXPECT_FLOAT_EQ(gModuleTemperature[2], 30.1f);
    for (float rejected : {-10.5f, 50.0f, 70.0f}) {
        AcceptModuleTemperature(2, rejected);
        EXPECT_FLOAT_EQ(gModuleTemperature[2], 30.1f) << rejected;
    }
}

// A jump from 20 to 40 counts as a glitch although 40 is an acceptable temperature. Eight in a row
// are ignored; the ninth is taken as a new start, so the result goes straight to 40 rather than
// 1/32 of the way.
TEST_F(AcquisitionModuleTemperature, NineGlitchesRestartTheFilter) {
    AcceptModuleTemperature(0, 20.0f);
    for (int glitch = 1; glitch <= 8; ++glitch) {
        AcceptModuleTemperature(0, 40.0f);
        EXPECT_FLOAT_EQ(gModuleTemperature[0], 20.0f) << "glitch " << glitch;
    }
    AcceptModuleTemperature(0, 40.0f);
    EXPECT_FLOAT_EQ(gModuleTemperature[0], 40.0f);
}

TEST_F(AcquisitionModuleTemperature, CycleMeasuresTheProgrammedModule) {
    memset(&gSetup, 0, sizeof gSetup);
    gInstalledChannels = 20;
    gModuleCount = 1;
    // The cursor starts away from module 0, yet the result must end up in module 0, the only one
    // installed.
    gTemperatureModuleCursor = 9;
    ConfigureChannelAcquisition();  // channel 0 alone: slot 1 is its main slot
    ASSERT_EQ(gTemperatureCycleState, 5);
    // Drops the writes made while programming the channels, so the exact comparisons below see
    // those of the measurement alone.
    fake_.writes.clear();
    MeasureModuleTemperature();
    EXPECT_EQ(gTemperatureCycleState, 6);
    EXPECT_EQ(fake_.WritesTo(kFpgaRegConfigSlot), std::vector<uint16_t>{1});
    EXPECT_EQ(fake_.WritesTo(kFpgaRegSharedData).at(0) & kSelectTemperatureMask, 3u << kSelectTemperatureShift);
    EXPECT_EQ(fake_.WritesTo(kFpgaRegTemperatureStrobe), (std::vector<uint16_t>{1, 0}));
    EXPECT_EQ(gTemperatureCountdown, 100);

    // Stands in for the waiting time: the countdown is set to zero by hand before the next step
    // reads the words.
    gTemperatureCountdown = 0;
    fake_.temperatureSensor = 20000;
    fake_.temperatureReference = 40000;
    MeasureModuleTemperature();
    EXPECT_EQ(gTemperatureCycleState, 7);
    MeasureModuleTemperature();
    EXPECT_EQ(gTemperatureCycleState, 1);
    // Words 20000 and 40000 give 45.5, stored unsmoothed because it is the first reading since the
    // reset.
    EXPECT_FLOAT_EQ(gModuleTemperature[0], 45.5f);
}

}  // namespace
