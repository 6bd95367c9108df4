/*
 * Checks how thermocouple voltages, resistance probes and plain resistances are turned from raw
 * codes into degrees and ohms, mostly by running tables of worked cases through one loop each. The
 * pure table conversions are called directly, while the per-channel functions read global setup,
 * calibration and module data, which a fixture resets and fills with known reference words. Data
 * runs from code to ohms or volts, then through a characteristic to degrees, and last into the
 * channel's unit. Order matters for probe leads: a main measurement leaves its resistance behind,
 * the lead reading is taken relative to it, and the following main measurement takes the averaged
 * lead off.
 */
#include "acquisition/sensor_linearisation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "acquisition/fpga_bringup.h"
#include "acquisition/module_temperature.h"
#include "core/device_files.h"
#include "core/input_ranges.h"
#include "core/module_record.h"
#include "core/setup_record.h"
#include "tests/acquisition/sensor_state.h"

namespace {

// The case tables state EMFs in these counts, so 105354 counts are 5.2677 mV, which is type J at
// 100 °C.
constexpr double kCountsPerVolt = 2e7;  // EMF counts of 0.05 µV
// Narrow enough to tell neighbouring segments apart; agreement with the published reference
// functions is checked separately, with a wider limit.
constexpr double kDegreeTolerance = 0.01;
constexpr double kOhmTolerance = 1e-3;

// EMF to temperature. The counts are doubles because a value halfway between two whole-count
// points can end in .5, as 154893.5 does.
struct EmfCase {
    int type;
    double emfCounts;
    double celsius;
    const char* what;
};

// Type code, EMF in 0.05 µV counts, temperature in °C.
const EmfCase kEmfToTemperature[] = {
    // J
    {0, -161912, -210, "first point"},
    {0, 105354, 100, "a point"},
    {0, 154893.5, 145, "halfway between points"},
    {0, -146702.75, -177.75, "a quarter into a segment"},
    {0, 1390725, 1200, "last point"},
    {0, -167351, -223, "below the first point, along the first segment"},
    {0, 1494337, 1290, "above the last point, along the last segment"},
    // K
    {1, -128074, -250, "first point"},
    {1, 65313, 80, "a point"},
    {1, 89991.5, 110, "halfway between points"},
    {1, -125237, -230.25, "a quarter into a segment"},
    {1, 1096136, 1370, "last point"},
    {1, -128995, -258, "below the first point, along the first segment"},
    {1, 1130406, 1420, "above the last point, along the last segment"},
    // T
    {2, -112018, -200, "first point"},
    {2, 0, 0, "a point"},
    {2, 7894.5, 10, "halfway between points"},
    {2, -101831.5, -171.25, "a quarter into a segment"},
    {2, 417384, 400, "last point"},
    {2, -115269, -210, "below the first point, along the first segment"},
    {2, 490431, 460, "above the last point, along the last segment"},
    // S
    {3, -4714, -50, "first point"},
    {3, 80727, 480, "a point"},
    {3, 88686, 520, "halfway between points"},
    {3, -1805.5, -17.5, "a quarter into a segment"},
    {3, 373750, 1767, "last point"},
    {3, -5975, -65, "below the first point, along the first segment"},
    {3, 393289, 1854, "above the last point, along the last segment"},
    // B
    {4, 0, 0, "first point"},
    {4, 54202, 740, "a point"},
    {4, 57129.5, 760, "halfway between points"},
    {4, 5648, 246.25, "a quarter into a segment"},
    {4, 276270, 1820, "last point"},
    {4, -4, -43, "below the first point, along the first segment"},
    {4, 297027, 1910, "above the last point, along the last segment"},
    // E
    {5, -194416, -250, "first point"},
    {5, 0, 0, "a point"},
    {5, 11915.5, 10, "halfway between points"},
    {5, -190566.75, -234.75, "a quarter into a segment"},
    {5, 1527151, 1000, "last point"},
    {5, -195726, -256, "below the first point, along the first segment"},
    {5, 1663316, 1090, "above the last point, along the last segment"},
    // N
    {6, -86266, -250, "first point"},
    {6, 10497, 20, "a point"},
    {6, 18643, 35, "halfway between points"},
    {6, -85153.5, -236, "a quarter into a segment"},
    {6, 950034, 1300, "last point"},
    {6, -86593, -255, "below the first point, along the first segment"},
    {6, 1030787, 1410, "above the last point, along the last segment"},
    // C
    {7, -5255, -20, "first point"},
    {7, 404880, 1110, "a point"},
    {7, 418910, 1150, "halfway between points"},
    {7, 16190, 57.5, "a quarter into a segment"},
    {7, 742140, 2320, "last point"},
    {7, -10510, -40, "below the first point, along the first segment"},
    {7, 753500, 2380, "above the last point, along the last segment"},
    // L
    {8, -163000, -200, "first point"},
    {8, 174200, 160, "a point"},
    {8, 185400, 170, "halfway between points"},
    {8, -135250, -155, "a quarter into a segment"},
    {8, 992600, 850, "last point"},
    {8, -174800, -220, "below the first point, along the first segment"},
    {8, 1060800, 900, "above the last point, along the last segment"},
    // R
    {9, -4520, -50, "first point"},
    {9, 74420, 430, "a point"},
    {9, 80190, 457, "halfway between points"},
    {9, -2200, -22.25, "a quarter into a segment"},
    {9, 422030, 1768, "last point"},
    {9, -5440, -62, "below the first point, along the first segment"},
    {9, 430365, 1801, "above the last point, along the last segment"},
};

// Beyond either end the outermost segment is prolonged rather than clamped. For type J, 1494337
// counts lie 103612 past the last point and give 1290 °C, 90 degrees above the table.
TEST(LinearisationThermocouple, TemperatureOfEmfAtAndBetweenPointsAndBeyondTheEnds) {
    for (const EmfCase& c : kEmfToTemperature) {
        // The function takes volts, so the counts are divided down before the call.
        EXPECT_NEAR(TemperatureOfEmf(static_cast<float>(c.emfCounts / kCountsPerVolt), c.type), c.celsius,
                    kDegreeTolerance)
            << "type " << c.type << ", " << c.what;
    }
}

// The opposite direction: the temperature is the input and the EMF in counts is the result.
struct TemperatureCase {
    int type;
    double celsius;
    double emfCounts;
    const char* what;
};

const TemperatureCase kTemperatureToEmf[] = {
    // J
    {0, 100, 105354, "a point"},
    {0, 145, 154893.5, "halfway between points"},
    {0, -210, -161912, "first point"},
    {0, -250, -161912, "below the table: the first EMF"},
    {0, 1200, 1390725, "last point"},
    {0, 1240, 1390725, "above the table: the last EMF"},
    // K
    {1, 80, 65313, "a point"},
    {1, 110, 89991.5, "halfway between points"},
    {1, -250, -128074, "first point"},
    {1, -290, -128074, "below the table: the first EMF"},
    {1, 1370, 1096136, "last point"},
    {1, 1410, 1096136, "above the table: the last EMF"},
    // T
    {2, 0, 0, "a point"},
    {2, 10, 7894.5, "halfway between points"},
    {2, -200, -112018, "first point"},
    {2, -240, -112018, "below the table: the first EMF"},
    {2, 400, 417384, "last point"},
    {2, 440, 417384, "above the table: the last EMF"},
    // S
    {3, 480, 80727, "a point"},
    {3, 520, 88686, "halfway between points"},
    {3, -50, -4714, "first point"},
    {3, -90, -4714, "below the table: the first EMF"},
    {3, 1767, 373750, "last point"},
    {3, 1807, 373750, "above the table: the last EMF"},
    // B
    {4, 740, 54202, "a point"},
    {4, 760, 57129.5, "halfway between points"},
    {4, 0, 0, "first point"},
    {4, -40, 0, "below the table: the first EMF"},
    {4, 1820, 276270, "last point"},
    {4, 1860, 276270, "above the table: the last EMF"},
    // E
    {5, 0, 0, "a point"},
    {5, 10, 11915.5, "halfway between points"},
    {5, -250, -194416, "first point"},
    {5, -290, -194416, "below the table: the first EMF"},
    {5, 1000, 1527151, "last point"},
    {5, 1040, 1527151, "above the table: the last EMF"},
    // N
    {6, 20, 10497, "a point"},
    {6, 35, 18643, "halfway between points"},
    {6, -250, -86266, "first point"},
    {6, -290, -86266, "below the table: the first EMF"},
    {6, 1300, 950034, "last point"},
    {6, 1340, 950034, "above the table: the last EMF"},
    // C
    {7, 1110, 404880, "a point"},
    {7, 1150, 418910, "halfway between points"},
    {7, -20, -5255, "first point"},
    {7, -60, -5255, "below the table: the first EMF"},
    {7, 2320, 742140, "last point"},
    {7, 2360, 742140, "above the table: the last EMF"},
    // L
    {8, 160, 174200, "a point"},
    {8, 170, 185400, "halfway between points"},
    {8, -200, -163000, "first point"},
    {8, -240, -163000, "below the table: the first EMF"},
    {8, 850, 992600, "last point"},
    {8, 890, 992600, "above the table: the last EMF"},
    // R
    {9, 430, 74420, "a point"},
    {9, 457, 80190, "halfway between points"},
    {9, -50, -4520, "first point"},
    {9, -90, -4520, "below the table: the first EMF"},
    {9, 1768, 422030, "last point"},
    {9, 1808, 422030, "above the table: the last EMF"},
};

// Unlike the way from EMF to temperature, this direction stops at the table ends: type J at 1240
// °C gives the EMF of 1200 °C. A round trip therefore returns the starting value only within the
// table. Results are compared in counts, to half a count.
TEST(LinearisationThermocouple, EmfOfTemperatureIsHeldAtTheTableEnds) {
    for (const TemperatureCase& c : kTemperatureToEmf) {
        EXPECT_NEAR(EmfOfTemperature(static_cast<float>(c.celsius), c.type) * kCountsPerVolt, c.emfCounts, 0.5)
            << "type " << c.type << ", " << c.what;
    }
}

// The types run from 0 to 9. -1 and 10 are the nearest values outside, and 255 is the largest a
// setup byte can hold. Such a type gives exactly 0 in both directions.
TEST(LinearisationThermocouple, TypeOutsideTheTablesGivesZero) {
    for (int type : {-1, 10, 255}) {
        EXPECT_EQ(EmfOfTemperature(100.0f, type), 0.0f) << type;
        EXPECT_EQ(TemperatureOfEmf(0.004f, type), 0.0f) << type;
    }
}

// Every ordered comparison with a NaN is false, so a segment search must not count on one coming
// true to stop within the table. The NaN itself comes through to the result.
TEST(LinearisationThermocouple, NotANumberStaysInsideTheTable) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(std::isnan(EmfOfTemperature(nan, 1)));
    EXPECT_TRUE(std::isnan(TemperatureOfEmf(nan, 1)));
}

// Gives the channel tests cleared sensor state and a calibration with round numbers. Tests that
// loop over cases call SetUp again for each one, so no case inherits values from the one before.
class LinearisationChannel : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSensorState();
        // Low range: references 100, 200, 500, 1000 ohms at codes 20000,
        // 30000, 40000, 50000 once the fixed corrections are taken off.
        const uint16_t low[4] = {35000, 45000, 45000, 40000};
        // High range: 1000, 2000, 5000, 10000 ohms at codes 10000, 11000,
        // 41000, 61000, so that 0.1 ohm in tenths is one code on segment 2.
        const uint16_t high[4] = {25000, 26000, 46000, 51000};
        // Words 0 to 3 serve the low range and 4 to 7 the high range. The fixed corrections taken
        // off them are 15000, 15000, 5000 and -10000 in both ranges: the first low word gives
        // 35000 - 15000 = 20000 and the fourth 40000 + 10000 = 50000.
        for (int k = 0; k < 4; ++k) {
            gCalibration.referenceWords[k] = low[k];
            gCalibration.referenceWords[4 + k] = high[k];
        }
    }
};

// One complete thermocouple input: the EMF is the code's distance from zeroCode times
// voltsPerCode, to which the cold junction's EMF is added when compensation is on.
struct ThermocoupleChannelCase {
    int channel;
    uint8_t type;
    // 0 adds the module's cold junction; any other value leaves it out.
    uint8_t compensation;
    // 0 is Celsius, 1 Fahrenheit and 2 Kelvin; other values are treated as Celsius.
    uint8_t unit;
    float moduleTemperature;
    // Applied with its sign: -500 brings a module reading of 25 °C down to 20 °C.
    int16_t offset;  // hundredths of a degree
    float zeroCode;
    // 5e-7 V makes each code worth 10 counts, and 1e-7 V makes it worth 2.
    float voltsPerCode;
    uint16_t code;
    double expected;
    const char* what;
};

// The cold junction is added as an EMF and not in degrees, so with the code at zero the sum
// converts back to the junction's own temperature. In the negative case, -30000 counts lie 10649
// beyond the -25 °C point of -19351, in a segment 21988 counts and 30 degrees wide, which gives
// about -39.53 °C.
const ThermocoupleChannelCase kThermocoupleChannels[] = {
    {0, 1, 0, 0, 20.0f, 0, 32768, 5e-7f, 32768, 20.0, "K, no input: the cold junction"},
    {0, 1, 0, 0, 25.0f, -500, 32768, 5e-7f, 32768, 20.0, "K, module offset taken off the cold junction"},
    // 4935 codes of 10 counts and 15963 counts of the junction at 20 °C make
    // 65313 counts, the point of 80 °C.
    {0, 1, 0, 0, 20.0f, 0, 32768, 5e-7f, 37703, 80.0, "K, input plus cold junction"},
    {0, 1, 1, 0, 20.0f, 0, 32768, 5e-7f, 32768, 0.0, "K, compensation off"},
    {0, 1, 7, 0, 20.0f, 0, 32768, 5e-7f, 32768, 0.0, "K, any other mode is no compensation"},
    {0, 1, 1, 0, 20.0f, 0, 32768, 5e-7f, 32768 - 3000, -25.0 - 30.0 * 10649 / 21988.0,
     "K, negative input: -30000 counts between -25 and -55 °C"},
    // 52677 codes of 2 counts: 105354 counts, the point of 100 °C.
    {0, 0, 1, 0, 0.0f, 0, 0, 1e-7f, 52677, 100.0, "J, Celsius"},
    {0, 0, 1, 1, 0.0f, 0, 0, 1e-7f, 52677, 212.0, "J, Fahrenheit"},
    {0, 0, 1, 2, 0.0f, 0, 0, 1e-7f, 52677, 373.15, "J, Kelvin"},
    {0, 0, 1, 3, 0.0f, 0, 0, 1e-7f, 52677, 100.0, "J, unknown unit stays Celsius"},
    // The junction's 2258 counts at 20 °C read back on the table's segment
    // from 15 to 30 °C.
    {0, 3, 0, 2, 20.0f, 0, 32768, 5e-7f, 32768, 273.15 + 15.0 + 15.0 * (2258 - 1675) / (3453 - 1675.0),
     "S, cold junction in Kelvin"},
};

TEST_F(LinearisationChannel, ThermocoupleTemperature) {
    for (const ThermocoupleChannelCase& c : kThermocoupleChannels) {
        SetUp();
        gSetup.thermocouple[c.channel] = c.type;
        gSetup.compensationSF[c.channel] = c.compensation;
        gSetup.temperatureUnit[c.channel] = c.unit;
        // Channel 0 belongs to the first module, so its temperature and its offset both come from
        // index 0.
        gModuleTemperature[0] = c.moduleTemperature;
        gModuleRecords[0].coldJunctionOffset = c.offset;
        gInputZeroCode[c.channel] = c.zeroCode;
        gInputVoltsPerCode[c.channel] = c.voltsPerCode;
        EXPECT_NEAR(ThermocoupleTemperature(c.channel, c.code), c.expected, kDegreeTolerance) << c.what;
    }
}

// A point of a reference function, independent of the conversion tables under test.
struct ReferencePoint {
    double celsius;
    double microvolts;
};

// One thermocouple type with its EMF at 25 °C and two hot-junction points to recover.
struct ColdJunctionCase {
    uint8_t type;
    const char* name;
    double microvoltsAt25;
    ReferencePoint hot[2];
};

// EMFs of the reference functions in µV: ITS-90, with ASTM E988 for C and
// DIN 43710 for L (25 °C halfway between its 20 and 30 °C values).
const ColdJunctionCase kColdJunctionAt25[] = {
    {0, "J", 1277, {{200, 10779}, {500, 27393}}},
    {1, "K", 1000, {{300, 12209}, {700, 29129}}},
    {2, "T", 992, {{-100, -3379}, {300, 14862}}},
    {3, "S", 143, {{600, 5239}, {1200, 11951}}},
    {4, "B", -2, {{600, 1792}, {1000, 4834}}},
    {5, "E", 1495, {{-100, -5237}, {400, 28946}}},
    {6, "N", 659, {{400, 12974}, {900, 32371}}},
    {7, "C", 342, {{500, 8655}, {1200, 21820}}},
    {8, "L", 1315, {{100, 5370}, {500, 27850}}},
    {9, "R", 141, {{600, 5583}, {1400, 16040}}},
};

// The tables follow the reference functions within a fraction of a degree.
constexpr double kTableAccuracy = 0.5;

// The input sees E(hot) - E(25 °C); the module at 25 °C must bring it back
// to the hot junction's temperature.
TEST_F(LinearisationChannel, ColdJunctionAt25DegreesGivesTheHotJunctionBack) {
    // Type K at 300 °C: the input sees 12209 - 1000 = 11209 µV, which is code 43977, and the
    // conversion has to add the 1000 µV back. A zero in the middle of the code range leaves room
    // for both signs: type T at -100 °C gives 28397, and the highest code, type N at 900 °C, is
    // 64480. Compensation is not set here, so the test relies on the reset leaving it at 0, which
    // is on.
    constexpr int channel = 0;
    constexpr float zeroCode = 32768;
    gInputZeroCode[channel] = zeroCode;
    gInputVoltsPerCode[channel] = 1e-6f;  // one code per µV
    gModuleTemperature[0] = 25.0f;
    for (const ColdJunctionCase& c : kColdJunctionAt25) {
        gSetup.thermocouple[channel] = c.type;
        for (const ReferencePoint& hot : c.hot) {
            // The conversion to an integer drops the fraction, less than 1 µV here and far inside
            // the half degree allowed.
            const auto code = static_cast<uint16_t>(zeroCode + hot.microvolts - c.microvoltsAt25);
            EXPECT_NEAR(ThermocoupleTemperature(channel, code), hot.celsius, kTableAccuracy)
                << "type " << c.name << " at " << hot.celsius << " °C";
        }
    }
}

TEST_F(LinearisationChannel, ThermocoupleUsesItsOwnModulesColdJunction) {
    const int channel = 25;  // module B
    gSetup.thermocouple[channel] = 1;
    gInputZeroCode[channel] = 32768;
    gInputVoltsPerCode[channel] = 5e-7f;
    // A lookup in the wrong module would show up as 50 °C.
    gModuleTemperature[0] = 50.0f;
    gModuleTemperature[1] = 20.0f;
    EXPECT_NEAR(ThermocoupleTemperature(channel, 32768), 20.0, kDegreeTolerance);
}

TEST_F(LinearisationChannel, ChannelsWithoutAModuleHaveNoColdJunction) {
    const int channel = 201;  // a special input
    gSetup.thermocouple[channel] = 1;
    gInputZeroCode[channel] = 32768;
    gInputVoltsPerCode[channel] = 5e-7f;
    // Every module is given 20 °C, so reading any of them by mistake would give 20 instead of 0.
    for (float& t : gModuleTemperature) t = 20.0f;
    EXPECT_NEAR(ThermocoupleTemperature(channel, 32768), 0.0, kDegreeTolerance);
}

TEST_F(LinearisationChannel, ChannelsOutsideTheInputsGiveZero) {
    // The inputs are channels 0 to 203, so -1 and 204 are the first numbers outside.
    for (int channel : {-1, 204, 1000}) {
        EXPECT_EQ(ThermocoupleTemperature(channel, 40000), 0.0f) << channel;
        EXPECT_EQ(RtdTemperature(channel, 40000), 0.0f) << channel;
        EXPECT_EQ(ResistanceValue(channel, 40000), 0.0f) << channel;
        EXPECT_EQ(ResistanceFromCode(channel, 40000), 0.0f) << channel;
        // These two return nothing to compare; the calls only exercise the channel check that
        // keeps them from indexing the per-channel arrays out of range.
        UpdateLeadResistance(channel, 40000);
        ResetLeadResistance(channel);
    }
}

// Shared by two tables: the expected value is in °C for the PT100 cases and in ohms for the
// high-range correction.
struct OhmsCase {
    double ohms;
    double expected;
    const char* what;
};

// The input is clamped to 10 to 500 ohms, and from 390.48 ohms upwards the result stays at 850 °C.
// In between, segments are straight: 22.793 ohms is a third of the way from 18.52 to 31.34, so it
// gives -200 + 10 = -190 °C.
const OhmsCase kPt100[] = {
    {10, -219.415, "first point"},
    {100, 0, "0 °C"},
    {138.51, 100, "a point"},
    {103.895, 10, "halfway between 0 and 20 °C"},
    {18.52 + (31.34 - 18.52) / 3, -190, "a third between -200 and -170 °C"},
    {390.48, 850, "last point of the characteristic"},
    {445, 850, "held at 850 °C up to 500 ohms"},
    {500, 850, "top of the table"},
    {600, 850, "clamped to 500 ohms"},
    {5, -219.415, "clamped to 10 ohms"},
    {0, -219.415, "no resistance"},
};

TEST(LinearisationRtd, Pt100Temperature) {
    for (const OhmsCase& c : kPt100)
        EXPECT_NEAR(Pt100Temperature(static_cast<float>(c.ohms)), c.expected, kDegreeTolerance) << c.what;
}

// The correction is also linear between points. Below 17 ohms the line runs through zero with a
// factor of 20 / 17, so 8.5 becomes 10 and the lowest accepted input, 0.1, becomes about 0.118.
// Halfway between 3004 and 4004, 3504 becomes 3500.
const OhmsCase kHighRange[] = {
    {3004, 3000, "a point"},
    {17, 20, "lowest point above zero"},
    {8.5, 10, "halfway between 0 and 17"},
    {3504, 3500, "halfway between 3004 and 4004"},
    {1500, 1500, "no correction between 1000 and 2000"},
    {55000, 55000, "between 10000 and 100000"},
    {100000, 100000, "top of the table"},
    {250000, 100000, "clamped to 100000"},
    {0.05, 0.1 * 20 / 17, "clamped to 0.1"},
    {-5, 0.1 * 20 / 17, "negative clamped to 0.1"},
};

// The relative part of the tolerance makes room for float resolution: near 100000 ohms
// neighbouring float values are already about 0.008 apart.
TEST(LinearisationResistance, CorrectHighRange) {
    for (const OhmsCase& c : kHighRange)
        EXPECT_NEAR(CorrectHighRange(static_cast<float>(c.ohms)), c.expected, c.expected * 1e-6 + kOhmTolerance)
            << c.what;
}

// Two results for the same code. They differ in scale on the high range and in the treatment of
// negative values on the low one.
struct CodeCase {
    uint8_t range;
    uint16_t code;
    // On the high range this is a tenth of the corrected ohms, which puts a PT1000 on the PT100
    // characteristic. It may be negative.
    double fromCode;  // ResistanceFromCode
    // Full ohms on either range, with negative results raised to 0.
    double value;     // ResistanceValue
    const char* what;
};

// Code 21040 on the high range lies 10040 codes into a segment of 30000 that spans 3000 ohms from
// 2000: 2000 + 1004 = 3004, corrected to 3000, or 300 in tenths. On the low range, code 5000
// prolongs the first segment down to -50 ohms.
const CodeCase kCodes[] = {
    {0, 20000, 100, 100, "low: first reference"},
    {0, 25000, 150, 150, "low: between the first two references"},
    {0, 30000, 200, 200, "low: second reference"},
    {0, 35000, 350, 350, "low: between the second and third"},
    {0, 40000, 500, 500, "low: third reference"},
    {0, 45000, 750, 750, "low: between the third and fourth"},
    {0, 50000, 1000, 1000, "low: fourth reference"},
    {0, 60000, 1500, 1500, "low: above the fourth, along the last segment"},
    {0, 15000, 50, 50, "low: below the first, along the first segment"},
    {0, 10000, 0, 0, "low: zero"},
    {0, 5000, -50, 0, "low: negative becomes 0"},
    {1, 10000, 100, 1000, "high: first reference"},
    {1, 21040, 300, 3000, "high: nominal 3004 ohms corrected to 3000"},
    {1, 41000, 500, 5000, "high: third reference"},
    {1, 61000, 1000, 10000, "high: fourth reference"},
    {2, 21040, 300, 3000, "any range other than 0 is the high range"},
};

TEST_F(LinearisationChannel, ResistanceFromCodeAndValue) {
    const int channel = 7;
    for (const CodeCase& c : kCodes) {
        gResistanceRange[channel] = c.range;
        EXPECT_NEAR(ResistanceFromCode(channel, c.code), c.fromCode, kOhmTolerance) << c.what;
        EXPECT_NEAR(ResistanceValue(channel, c.code), c.value, kOhmTolerance) << c.what;
        // The value is also left in the per-channel array, where the lead measurement later reads
        // it.
        EXPECT_NEAR(gResistance[channel], c.value, kOhmTolerance) << c.what;
    }
}

// A first segment narrower than 1000 codes is calculated as if it were 1000 wide, which bounds its
// slope and rules out a division by zero for equal references. Code 20250 gives 100 + 100 x 250 /
// 1000 = 125 ohms, and code 20500 gives 150 although the second reference sits there. With the
// references reversed, 19000 is 1000 codes below the first and gives 0.
TEST_F(LinearisationChannel, ReferenceSpansBelow1000CodesAreTaken1000) {
    const int channel = 3;
    struct {
        uint16_t first;
        uint16_t second;
        uint16_t code;
        double expected;
        const char* what;
    } cases[] = {
        {20000, 20500, 20250, 125, "span of 500"},
        {20000, 20500, 20500, 150, "span of 500, at the second reference"},
        {20000, 19000, 19000, 0, "references in the wrong order"},
        {20000, 20000, 20000, 100, "equal references"},
    };
    for (const auto& c : cases) {
        // Adds the fixed correction of the first two words, so that the references land on the
        // codes listed in the case.
        gCalibration.referenceWords[0] = static_cast<uint16_t>(c.first + 15000);
        gCalibration.referenceWords[1] = static_cast<uint16_t>(c.second + 15000);
        EXPECT_NEAR(ResistanceFromCode(channel, c.code), c.expected, kOhmTolerance) << c.what;
    }
}

// One probe input, including both sources of lead resistance; the wiring decides which of them is
// used.
struct RtdCase {
    uint8_t type;  // 2 PT100, 7 PT1000
    uint8_t range;
    // 0 is two-wire and uses the entered lead; 1 (three-wire) and 4 (four-wire) use the measured
    // one.
    uint8_t wires;
    // Counted twice, once for each wire: 50 means 2 x 0.5 = 1 ohm, so code 23951 (139.51 ohms)
    // comes down to 138.51, the 100 °C point.
    float manualLead;  // hundredths of an ohm per wire
    // Taken off once, in the same scale as the reading: ohms for a PT100 and tenths of the nominal
    // value for a PT1000.
    float measuredLead;
    // Variant 1 adds 0.2 ohm to a three-wire PT100 only: 139.51 - 1.2 + 0.2 = 138.51. A PT1000
    // gets no such addition, so it needs 139.71 - 1.2 to reach the same point.
    uint16_t variant;
    uint8_t unit;
    uint16_t code;
    double expected;
    const char* what;
};

// Low range: 100 ohms at code 20000, 0.01 ohm per code up to 200 ohms.
const RtdCase kRtd[] = {
    {2, 0, 0, 0, 0, 0, 0, 23851, 100, "PT100 138.51 ohms"},
    {2, 0, 0, 50, 0, 0, 0, 23951, 100, "two-wire: 2 x 0.5 ohm of leads taken off"},
    {2, 0, 1, 50, 1.0f, 0, 0, 23951, 100, "three-wire: the measured lead, not the entered one"},
    {2, 0, 1, 0, 1.2f, 1, 0, 23951, 100, "three-wire PT100 on board variant 1: 0.2 ohm added"},
    {7, 1, 1, 0, 1.2f, 1, 0, 23971, 100, "no variant offset for a PT1000"},
    {2, 0, 4, 0, 1.0f, 0, 0, 23951, 100, "four-wire: the measured lead"},
    {2, 0, 0, 0, 0, 0, 1, 23851, 212, "Fahrenheit"},
    {2, 0, 0, 0, 0, 0, 2, 23851, 373.15, "Kelvin"},
    {2, 0, 0, 0, 0, 0, 0, 20000, 0, "100 ohms"},
    {2, 0, 0, 0, 0, 0, 0, 10000, -219.415, "below the table"},
    {2, 0, 0, 0, 0, 0, 0, 64000, 850, "above the table"},
    // High range in tenths of the nominal value, with the references at the
    // low range's codes: 1385.1 ohms at code 23851.
    {7, 1, 0, 0, 0, 0, 0, 23851, 100, "PT1000 1385.1 ohms"},
    {7, 1, 0, 50, 0, 0, 0, 23861, 100, "PT1000 two-wire: the lead in tenths"},
    {7, 1, 1, 0, 0.1f, 0, 0, 23861, 100, "PT1000 three-wire"},
};

TEST_F(LinearisationChannel, RtdTemperature) {
    const int channel = 42;
    for (const RtdCase& c : kRtd) {
        SetUp();
        gSetup.ChannelType[channel] = c.type;
        gResistanceRange[channel] = c.range;
        // Gives the high range the low range's codes, so one code means the same reading in both:
        // 23851 is 138.51 ohms, or 1385.1 ohms expressed in tenths.
        for (int k = 0; k < 4; ++k) gCalibration.referenceWords[4 + k] = gCalibration.referenceWords[k];
        gSetup.ptWires[channel] = c.wires;
        gSetup.ptResistance[channel] = c.manualLead;
        gLeadResistance[channel] = c.measuredLead;
        gBoardVariantFlag = c.variant;
        gSetup.temperatureUnit[channel] = c.unit;
        EXPECT_NEAR(RtdTemperature(channel, c.code), c.expected, kDegreeTolerance) << c.what;
    }
}

// The resistance is stored with the leads still in it, 139.51 ohms, although the temperature was
// worked out after taking 1 ohm off. A later lead reading needs this uncorrected value as its
// base.
TEST_F(LinearisationChannel, RtdTemperatureKeepsTheResistanceBeforeTheLeads) {
    const int channel = 42;
    gSetup.ChannelType[channel] = 2;
    gSetup.ptResistance[channel] = 50;
    RtdTemperature(channel, 23951);
    EXPECT_NEAR(gResistance[channel], 139.51, kOhmTolerance);
}

// Drives the lead average with chosen readings, each relative to a fixed main measurement.
class LinearisationLead : public LinearisationChannel {
protected:
    static constexpr int kChannel = 61;
    // A lead reading of `lead` ohms above the main measurement of 100 ohms.
    void Read(double lead) {
        // Set again for each reading, because the lead is the difference between its own
        // measurement and this stored one.
        gResistance[kChannel] = 100.0f;
        // One code is 0.01 ohm here, so a lead of 0.4 becomes code 20040. Rounding matters: a
        // product just below a whole number would otherwise lose a code.
        UpdateLeadResistance(kChannel, static_cast<uint16_t>(std::lround(20000 + lead * 100)));
    }
};

TEST_F(LinearisationLead, ResetRestartsTheAverage) {
    gLeadResistance[kChannel] = 3.0f;
    gLeadResistanceSum[kChannel] = 48.0f;
    gLeadGlitchCount[kChannel] = 1;
    ResetLeadResistance(kChannel);
    // A sum of -1 marks that there is no average yet; the next reading is then taken whole instead
    // of being blended in.
    EXPECT_EQ(gLeadResistanceSum[kChannel], -1.0f);
    EXPECT_EQ(gLeadResistance[kChannel], 0.0f);
    EXPECT_EQ(gLeadGlitchCount[kChannel], 0);
}

// The sum holds sixteen times the average. A reading first publishes sum / 16, then replaces that
// sixteenth by itself: 6.4 - 0.4 + 0.6 = 6.6 while the lead still shows 0.4, and the next reading
// shows 6.6 / 16 = 0.4125. The steps build on each other and cannot be reordered.
TEST_F(LinearisationLead, AverageMovesBySixteenthsAndLagsOneReading) {
    ResetLeadResistance(kChannel);
    struct {
        double reading;
        double lead;
        double sum;
    } steps[] = {
        {0.4, 0.4, 6.4},        // restart: taken whole
        {0.6, 0.4, 6.6},        // the previous average
        {0.6, 0.4125, 6.7875},  // 6.6 / 16
        {0.6, 0.42421875, 6.963281},
    };
    for (const auto& s : steps) {
        Read(s.reading);
        EXPECT_NEAR(gLeadResistance[kChannel], s.lead, 1e-4) << s.reading;
        EXPECT_NEAR(gLeadResistanceSum[kChannel], s.sum, 1e-3) << s.reading;
    }
}

// A single far reading enters the sum like any other, 6.4 - 0.4 + 3.0 = 9.0, and only raises the
// glitch count. A second one in a row is accepted as a real change: the lead jumps to 3.0 and the
// sum to 16 x 3.0 = 48.
TEST_F(LinearisationLead, TwoReadingsFarAwayRestartTheAverage) {
    ResetLeadResistance(kChannel);
    Read(0.4);
    Read(3.0);  // first glitch: still averaged
    EXPECT_EQ(gLeadGlitchCount[kChannel], 1);
    EXPECT_NEAR(gLeadResistance[kChannel], 0.4, 1e-4);
    Read(3.0);  // second: the average restarts from this reading
    EXPECT_EQ(gLeadGlitchCount[kChannel], 0);
    EXPECT_NEAR(gLeadResistance[kChannel], 3.0, 1e-4);
    EXPECT_NEAR(gLeadResistanceSum[kChannel], 48.0, 1e-3);
}

// Far readings must follow each other directly to force a restart. The reading of 0.5 between them
// brings the count back to 0, so the second 3.0 counts as a first glitch again and the published
// lead stays below 1 ohm.
TEST_F(LinearisationLead, AReadingCloseAgainClearsTheGlitchCount) {
    ResetLeadResistance(kChannel);
    Read(0.4);
    Read(3.0);
    Read(0.5);
    EXPECT_EQ(gLeadGlitchCount[kChannel], 0);
    Read(3.0);
    EXPECT_EQ(gLeadGlitchCount[kChannel], 1) << "one glitch only: no restart";
    EXPECT_LT(gLeadResistance[kChannel], 1.0f);
}

// The division by ten follows from sensor type 7: 0.4 ohm is stored as 0.04, matching the tenths
// in which a PT1000 is evaluated.
TEST_F(LinearisationLead, Pt1000LeadIsInTenths) {
    gSetup.ChannelType[kChannel] = 7;
    ResetLeadResistance(kChannel);
    Read(0.4);
    EXPECT_NEAR(gLeadResistance[kChannel], 0.04, 1e-5);
}

TEST_F(LinearisationLead, ThreeWireProbeReadsWithoutItsLead) {
    const int channel = kChannel;
    gSetup.ChannelType[channel] = 2;
    gSetup.ptWires[channel] = 1;
    ResetLeadResistance(channel);
    // The probe reads 139.51 ohms with one lead of 1 ohm.
    RtdTemperature(channel, 23951);
    // The main measurement just made left 139.51 ohms behind. This code reads 140.51, so the lead
    // comes out as 1 ohm, and as the first reading after a reset it is taken whole.
    UpdateLeadResistance(channel, 24051);
    EXPECT_NEAR(gLeadResistance[channel], 1.0, 1e-4);
    // The same code as before now gives 139.51 - 1.0 = 138.51 ohms, the 100 °C point, because the
    // lead is known.
    EXPECT_NEAR(RtdTemperature(channel, 23951), 100.0, kDegreeTolerance);
}

}  // namespace
