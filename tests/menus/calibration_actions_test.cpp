// The calibration store and recovery on a temporary root with the real fs
// layer: which files are written, with which words and which times.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "core/device_files.h"
#include "core/setup_record.h"
#include "menus/calibration_actions.h"
#include "core/remote_status.h"
#include "support/temp_root.h"

namespace {

// Lies far enough in the past that a file merely written during the test cannot carry it by
// chance.
constexpr int64_t kFactoryTime = 1600000000;  // September 2020

// Gives every gain word one value and every reference word 50000, so records built here differ
// only in gain, and the gain found in a file tells which record was stored there.
CalibrationRecord Calibration(uint16_t gain) {
    CalibrationRecord record{};
    for (int k = 0; k < kCalibrationWords; ++k) record.gainWords[k] = gain;
    for (int r = 0; r < kReferenceWords; ++r) record.referenceWords[r] = 50000;
    return record;
}

// Raw bytes of the record, so a comparison with a file's content checks its length and every byte
// at once.
std::string Image(const CalibrationRecord& record) {
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// Each test gets its own temporary root and a cleared gAppConfig; gSetup is put back afterwards.
// gCalibration is not restored here, so a test assigns it before calling the code it checks.
class CalibrationActions : public ::testing::Test {
protected:
    void SetUp() override {
        savedSetup_ = std::make_unique<SetupRecord>(gSetup);
        strcpy(gConfigFolder, "\\FlashDisk\\");
        gAppConfig = {};
        // Serial number 12 appears in the file names padded to five digits: Etal00012.bin and
        // Etal00012_Fac.bin.
        gAppConfig.serialNumber = 12;
        gWriteFactoryCalibration = 0;
        // The result is dropped on purpose: an event left from an earlier test would spoil the
        // exact comparison in the reload test.
        TakeInstrumentEvents();
    }
    void TearDown() override {
        gSetup = *savedSetup_;
        gWriteFactoryCalibration = 0;
    }
    // file_clock may count from another epoch than the system clock, so the time is converted
    // before it is cut to whole seconds and compared with kFactoryTime.
    int64_t ModifiedTime(const std::string& name) const {
        const auto time = std::filesystem::last_write_time(root_.path() + "/FlashDisk/" + name);
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::file_clock::to_sys(time).time_since_epoch())
            .count();
    }
    TempRoot root_;
    std::unique_ptr<SetupRecord> savedSetup_;
};

TEST_F(CalibrationActions, ReloadWritesBothFilesWhateverTheRequestWas) {
    gCalibration = Calibration(51000);
    gWriteFactoryCalibration = 0;
    ReloadCalibration();
    EXPECT_EQ(root_.Read("FlashDisk/Etal00012.bin"), Image(gCalibration));
    EXPECT_EQ(root_.Read("FlashDisk/Etal00012_Fac.bin"), Image(gCalibration));
    EXPECT_EQ(gWriteFactoryCalibration, 0);
    EXPECT_EQ(TakeInstrumentEvents(), kCalibrationEndedEvent);
}

TEST_F(CalibrationActions, SaveTakesTheRepairedFactoryWordsAndTheFactoryTime) {
    CalibrationRecord factory = Calibration(52000);
    factory.gainWords[3] = 10;  // out of range: repaired
    root_.Write("FlashDisk/Etal00012_Fac.bin", Image(factory));
    root_.Write("FlashDisk/Etal00012.bin", Image(Calibration(47000)));
    // Must follow the write of the factory file, because writing sets the modification time to
    // now.
    ASSERT_EQ(FsSetModifiedTime("\\FlashDisk\\Etal00012_Fac.bin", kFactoryTime), kFsOk);
    // Three gains are in play: 52000 in the factory file, 47000 in the user file and 48000 in
    // memory. Reading back 52000 therefore proves which source was used.
    gCalibration = Calibration(48000);
    SaveCalibration();
    const std::string user = root_.Read("FlashDisk/Etal00012.bin");
    // Asserted before the memcpy, which would read past the end of a shorter string.
    ASSERT_EQ(user.size(), sizeof(CalibrationRecord));
    CalibrationRecord written{};
    memcpy(&written, user.data(), sizeof written);
    EXPECT_EQ(written.gainWords[0], 52000);
    EXPECT_NE(written.gainWords[3], 10) << "repaired before it is stored";
    EXPECT_EQ(ModifiedTime("Etal00012.bin"), kFactoryTime);
    EXPECT_EQ(root_.Read("FlashDisk/Etal00012_Fac.bin"), Image(factory)) << "the factory file is only read";
}


TEST_F(CalibrationActions, AMissingFactoryFileIsReportedAndWritesNothing) {
    TempRoot& root = root_;
    const CalibrationRecord user = Calibration(47000);
    root.Write("FlashDisk/Etal00012.bin", Image(user));
    gCalibration = user;
    gCalibrationMissing = 0;
    EXPECT_EQ(SaveCalibration(), kCalibrationRestoreFailed);
    EXPECT_EQ(root.Read("FlashDisk/Etal00012.bin"), Image(user)) << "the user's file is not replaced";
    EXPECT_EQ(gCalibrationMissing, 0) << "the coefficients in use are still the user's";
    root.Write("FlashDisk/Etal00012_Fac.bin", Image(Calibration(52000)));
    // The same call succeeds once the factory file exists. All its words are in range, so nothing
    // is repaired and the user file matches it byte for byte.
    EXPECT_EQ(SaveCalibration(), 0u);
    EXPECT_EQ(root.Read("FlashDisk/Etal00012.bin"), Image(Calibration(52000)));
}

}  // namespace
