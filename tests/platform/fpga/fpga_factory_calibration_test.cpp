// The simulated unit ships the calibration of its own input stage, so that
// the instrument's conversion of a code gives back the level at the input.
#include <string>

#include "core/device_files.h"
#include "platform/fpga/fpga_input_stage.h"
#include "tests/platform/fpga/fpga_test_support.h"

namespace fpga_test {
namespace {

// Both helpers look under FlashDisk/ in the fixture's root, where PowerOn leaves the calibration
// files.
class FactoryCalibrationTest : public FpgaFixture {
protected:
    std::string Read(const std::string& name) const { return root_.Read("FlashDisk/" + name); }
    bool Exists(const std::string& name) const { return root_.Exists("FlashDisk/" + name); }
};

TEST_F(FactoryCalibrationTest, TheInstrumentLoadsItAsAValidCalibration) {
    PowerOn();
    ASSERT_EQ(Read("Etal65535_Fac.bin").size(), sizeof(CalibrationRecord)) << "named after the missing serial number";
    ASSERT_EQ(Read("Etal65535.bin"), Read("Etal65535_Fac.bin"));
    // 0xFFFF is 65535, the number in the file names above. The record and status are cleared
    // before the load so that leftovers from another test cannot satisfy the checks.
    gAppConfig.serialNumber = 0xFFFF;
    gCalibration = {};
    gCalibrationStatus = 0;
    gCalibrationMissing = 0;
    LoadCalibrationFile(0);
    CheckCalibrationRecord(1);
    EXPECT_EQ(gCalibrationStatus & (kCalibrationGainFault | kCalibrationOffsetFault | kCalibrationReferenceFault), 0);
    // The conversion the instrument makes from the record gives the level back.
    struct Case {
        uint16_t range;
        int calibreIndex;
        double volts;
    };
    for (const Case& c : {Case{kRangeOneVolt, 10, 0.25}, Case{kRangeTenVolts, 13, -3.0}}) {
        // Calibre indexes count from 1 and the record's arrays from 0, so calibre 10 uses entry 9.
        const int k = c.calibreIndex - 1;
        const double perCode = FpgaCalibreVolts(c.calibreIndex) / gCalibration.gainWords[k];
        // Offset words are relative to mid-scale: an offset of 0 puts zero volts at code 32768.
        const double zero = gCalibration.offsetWords[k] + 32768.0;
        // Input codes are whole numbers, so the tolerance is the worth of one code. With a gain
        // word of 52429 on a 1 V calibre that is about 19 microvolts.
        EXPECT_NEAR((FpgaInputCode(c.range, c.volts) - zero) * perCode, c.volts, perCode);
    }
    // Reference codes, once the fixed corrections are off: 100, 200, 500, 1000 ohms.
    const int corrections[4] = {15000, 15000, 5000, -10000};
    const double ohms[4] = {100, 200, 500, 1000};
    for (int i = 0; i < 4; ++i) {
        // A stored word is the input code plus its correction, so the 1000 ohm word lies 10000
        // below its code. Words 4 to 7 repeat the scheme for Pt1000 at ten times the resistance,
        // 1000 to 10000 ohms.
        EXPECT_EQ(gCalibration.referenceWords[i] - corrections[i], FpgaInputCode(kRangePt100, ohms[i]));
        EXPECT_EQ(gCalibration.referenceWords[4 + i] - corrections[i], FpgaInputCode(kRangePt1000, 10 * ohms[i]));
    }
}

TEST_F(FactoryCalibrationTest, FollowsTheSerialNumberAndKeepsWhatIsThere) {
    // 0x2A in the first byte gives serial number 42, padded to 00042 in the file names. The
    // explicit length of 6 is needed because the text would otherwise end at the first zero byte.
    root_.Write("FlashDisk/ConfApp.bin", std::string("\x2A\x00\x00\x00\x00\x00", 6));
    root_.Write("FlashDisk/Etal00042.bin", "adjusted");
    PowerOn();
    EXPECT_EQ(Read("Etal00042_Fac.bin").size(), sizeof(CalibrationRecord));
    EXPECT_EQ(Read("Etal00042.bin"), "adjusted") << "a user copy is never replaced";
    // The second power-on checks that an existing factory file is kept too, not just the user
    // copy.
    root_.Write("FlashDisk/Etal00042_Fac.bin", "kept");
    PowerOn();
    EXPECT_EQ(Read("Etal00042_Fac.bin"), "kept");
    EXPECT_FALSE(Exists("Etal65535_Fac.bin"));
}

TEST_F(FactoryCalibrationTest, AnUncalibratedUnitGetsNone) {
    PowerOn(R"({"calibrated": false})");
    EXPECT_FALSE(Exists("Etal65535_Fac.bin"));
    EXPECT_FALSE(Exists("Etal65535.bin"));
}

}  // namespace
}  // namespace fpga_test
