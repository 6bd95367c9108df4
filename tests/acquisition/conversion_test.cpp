/*
 * Checks how one channel's converter code becomes its display code, and how the low-pass filter on
 * that path behaves, from tables of inputs and expected results. A test puts setup, calibration
 * and scale into the program's global arrays, hands a code to Convert and reads the answer back
 * from gRawFrame; most filter tests call FilterChannelValue directly. This state is global and the
 * filter remembers earlier samples, so table loops run SetUp again before a row, and the order of
 * calls within a test matters. Expected codes of temperatures and resistances are value / perCode
 * + zeroCode, truncated and held within 0..65535.
 */
#include "acquisition/channel_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "acquisition/channel_programming.h"
#include "acquisition/fpga_bringup.h"
#include "acquisition/module_temperature.h"
#include "acquisition/sample_fifo.h"
#include "acquisition/sensor_linearisation.h"
#include "core/channel_scale.h"
#include "core/device_files.h"
#include "core/input_ranges.h"
#include "core/module_record.h"
#include "core/setup_record.h"
#include "tests/acquisition/sensor_state.h"

namespace {

// At twenty channels per module, 23 belongs to the second one (23 / 20 = 1), so a module
// temperature taken from entry 0 would not pass for the right one.
constexpr int kChannel = 23;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Reference words that, once their fixed corrections (15000, 15000, 5000,
// -10000) are taken off, put the references at codes 10000, 20000, 50000
// and 60000: 100, 200, 500 and 1000 ohms on the low range.
constexpr uint16_t kReferenceWords[4] = {25000, 35000, 55000, 50000};

// Fixture that puts the sampling frequency and the reference words back to known values. Table
// loops call its SetUp by hand, because the framework runs it once per test and not once per row.
class ConversionChannel : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSensorState();
        gSampleFrequency = 1000.0;
        for (int k = 0; k < 4; ++k) {
            gCalibration.referenceWords[k] = kReferenceWords[k];
            // Words 4..7 serve the high range. Holding the same values, they put its references at
            // the same codes, so code 13851 means 1385.1 ohms there and 138.51 ohms on the low
            // range.
            gCalibration.referenceWords[4 + k] = kReferenceWords[k];
        }
    }

    // Display scale of the channel: physical units per code and the code of
    // physical zero. Offsets of x.5 keep the truncation clear of rounding.
    static void SetScale(float perCode, float zeroCode) {
        // 100 degrees at 0.01 per code with zero code 32768.5 give 42768.5, cut to 42768. With a
        // zero code of 32768.0 a tiny float error could give 42767 instead.
        gCodeScale[kChannel] = perCode;
        gCodeOffset[kChannel] = zeroCode;
    }

    static uint16_t Convert(uint16_t fifoCode) {
        // The conversion takes its input from this array, not from an argument. With a filter
        // switched on, repeated calls are successive samples of one signal, so a result depends on
        // the calls before it.
        gFifoValues[kChannel] = fifoCode;
        ConvertChannelSample(kChannel);
        return gRawFrame[kChannel];
    }
};

struct CodeCase {
    uint8_t type;
    uint16_t fifo;
    uint16_t gainWord;  // calibration, which the converter's code already carries
    int expected;
    const char* what;
};

const CodeCase kCodeChannels[] = {
    {0, 12345, 52429, 12345, "voltage"},
    {0, 32768, 40000, 32768, "voltage, 0 V"},
    {0, 0, 52429, 0, "voltage under range"},
    {0, 65535, 52429, 65535, "voltage over range"},
    {1, 40000, 52429, 40000, "current"},
    {5, 23456, 52429, 23456, "conductance keeps the converter's code"},
    {4, 1000, 52429, 1000, "type 4 keeps the converter's code"},
    {9, 2000, 52429, 2000, "type 9 keeps the converter's code"},
    {200, 3000, 52429, 3000, "a type outside the setup's list keeps the code"},
};

TEST_F(ConversionChannel, VoltageAndCurrentCodesPassUnchangedWithoutFilter) {
    for (const CodeCase& c : kCodeChannels) {
        SetUp();
        gSetup.ChannelType[kChannel] = c.type;
        gCalibration.gainWords[0] = c.gainWord;
        // The rows pass only if this scale leaves the result alone, since the expected code equals
        // the FIFO code whatever the scale says.
        SetScale(0.001f, 100.5f);
        EXPECT_EQ(Convert(c.fifo), c.expected) << c.what;
    }
}

struct ThermocoupleCase {
    // 0 adds the module temperature as the cold junction, 1 leaves it out. The same code 37703
    // therefore reads 80 °C with compensation and 60.592 °C without.
    uint8_t compensation;
    // 0 is Celsius, 1 Fahrenheit and 2 Kelvin. The unit is applied before the display scale: 80 °C
    // becomes 176 °F, and 176 / 0.01 + 32768.5 is cut to 50368.
    uint8_t unit;
    float moduleTemperature;
    uint16_t fifo;
    float perCode;
    float zeroCode;
    int expected;
    const char* what;
};

// Type K, zero code 32768, 10 EMF counts (0.5 µV) per code.
const ThermocoupleCase kThermocouples[] = {
    {0, 0, 20.0f, 32768, 0.01f, 32768.5f, 34768, "no input: the cold junction, 20 °C"},
    // 4935 codes and 15963 counts of the junction make 65313, the point of 80 °C.
    {0, 0, 20.0f, 37703, 0.01f, 32768.5f, 40768, "input plus cold junction, 80 °C"},
    // 49350 counts: 20 °C + 33387 / 49350 of the 60 °C segment.
    {1, 0, 20.0f, 37703, 0.01f, 32768.5f, 38827, "compensation off, 60.592 °C"},
    {0, 1, 20.0f, 37703, 0.01f, 32768.5f, 50368, "Fahrenheit, 176 °F"},
    {0, 2, 20.0f, 37703, 0.1f, 0.25f, 3531, "Kelvin, 353.15 K: 3531.5 codes"},
    {0, 0, 20.0f, 37703, 0.001f, 0.0f, 65535, "80000 codes: over range"},
    {1, 0, 0.0f, 29768, 0.01f, 0.0f, 0, "a negative temperature below code 0: under range"},
};

TEST_F(ConversionChannel, ThermocoupleCodesBecomeDisplayCodesOfDegrees) {
    for (const ThermocoupleCase& c : kThermocouples) {
        SetUp();
        gSetup.ChannelType[kChannel] = 3;
        gSetup.thermocouple[kChannel] = 1;
        gSetup.compensationSF[kChannel] = c.compensation;
        gSetup.temperatureUnit[kChannel] = c.unit;
        gModuleTemperature[kChannel / 20] = c.moduleTemperature;
        // Code 32768 stands for 0 V and a code for 0.5 µV, so 37703 is 4935 codes or 2.4675 mV
        // above zero, and 29768 is 1.5 mV below it.
        gInputZeroCode[kChannel] = 32768.0f;
        gInputVoltsPerCode[kChannel] = 5e-7f;
        SetScale(c.perCode, c.zeroCode);
        EXPECT_EQ(Convert(c.fifo), c.expected) << c.what;
    }
}

// One probe reading. The code is first placed between two references: 13851 lies 3851 / 10000 of
// the way from 100 to 200 ohms, which is 138.51 ohms or 100 °C for a PT100. Types 2 and 7 are the
// PT100 and the PT1000.
struct RtdCase {
    uint8_t type;
    uint8_t range;
    uint8_t unit;
    // Both wires count: 50 means 0.5 ohm each, so 1 ohm is taken off and code 13951 gives the same
    // 100 °C as 13851 without leads.
    float manualLead;  // hundredths of an ohm per wire, two-wire probe
    uint16_t fifo;
    float perCode;
    float zeroCode;
    int expected;
    const char* what;
};

const RtdCase kRtds[] = {
    {2, 0, 0, 0, 10000, 0.01f, 32768.5f, 32768, "PT100 100 ohms, 0 °C"},
    {2, 0, 0, 0, 13851, 0.01f, 32768.5f, 42768, "PT100 138.51 ohms, 100 °C"},
    {2, 0, 0, 50, 13951, 0.01f, 32768.5f, 42768, "PT100 139.51 ohms less two leads of 0.5 ohm"},
    {2, 0, 2, 0, 13851, 0.01f, 0.5f, 37315, "PT100 in Kelvin, 373.15 K"},
    {7, 1, 0, 0, 13851, 0.01f, 32768.5f, 42768, "PT1000 1385.1 ohms on the high range"},
    {2, 0, 0, 0, 50000, 0.01f, 32768.5f, 65535, "PT100 500 ohms, 850 °C: over range"},
    {2, 0, 0, 0, 1000, 0.01f, 32768.25f, 10826, "PT100 below the table: 10 ohms, -219.415 °C"},
};

TEST_F(ConversionChannel, RtdCodesBecomeDisplayCodesOfDegrees) {
    for (const RtdCase& c : kRtds) {
        SetUp();
        gSetup.ChannelType[kChannel] = c.type;
        gSetup.temperatureUnit[kChannel] = c.unit;
        gSetup.ptResistance[kChannel] = c.manualLead;
        gResistanceRange[kChannel] = c.range;
        SetScale(c.perCode, c.zeroCode);
        EXPECT_EQ(Convert(c.fifo), c.expected) << c.what;
    }
}

// One resistance reading. The references make segments of unequal slope: between codes 50000 and
// 60000 the value climbs from 500 to 1000 ohms, so 55000 is 750 ohms. The last slope carries on
// past the end, which makes 62000 equal to 1100 ohms.
struct ResistanceCase {
    uint8_t range;
    uint16_t fifo;
    float perCode;
    int expected;
    const char* what;
};

const ResistanceCase kResistances[] = {
    {0, 15000, 0.1f, 1500, "150 ohms on the first segment"},
    {0, 35000, 0.1f, 3500, "350 ohms on the second segment"},
    {0, 55000, 0.1f, 7500, "750 ohms on the third segment"},
    {0, 62000, 0.1f, 11000, "1100 ohms beyond the last reference"},
    {0, 5000, 0.1f, 500, "50 ohms below the first reference"},
    {0, 0, 0.1f, 0, "a negative resistance is 0 ohm"},
    {1, 15000, 1.0f, 1500, "high range: 1500 ohms"},
    {0, 55000, 0.01f, 65535, "75000 codes: over range"},
};

TEST_F(ConversionChannel, ResistanceCodesBecomeDisplayCodesOfOhms) {
    for (const ResistanceCase& c : kResistances) {
        SetUp();
        gSetup.ChannelType[kChannel] = 8;
        gResistanceRange[kChannel] = c.range;
        // The half code absorbs float error: 150 / 0.1 + 0.5 is about 1500.5 and truncates to
        // 1500, even if the division comes out slightly low.
        SetScale(c.perCode, 0.5f);
        EXPECT_EQ(Convert(c.fifo), c.expected) << c.what;
    }
}

// PhysicalToCode returns a float that is compared exactly here: 25 / 0.01 + 32768 = 35268. The
// last case lands on the bottom code, since -327.68 is 32768 steps below zero.
TEST_F(ConversionChannel, PhysicalToCodeUsesTheDisplayScale) {
    SetScale(0.01f, 32768.0f);
    EXPECT_EQ(PhysicalToCode(kChannel, 25.0f), 35268.0f);
    EXPECT_EQ(PhysicalToCode(kChannel, 0.0f), 32768.0f);
    EXPECT_EQ(PhysicalToCode(kChannel, -327.68f), 0.0f);
}

// A step of zero, NaN or infinity gives no usable code, so PhysicalToCode answers NaN and the raw
// frame gets 0.
TEST_F(ConversionChannel, AChannelWithoutAScaleReadsUnderRange) {
    const float scales[] = {0.0f, kNaN, kInf};
    for (float scale : scales) {
        SetUp();
        gSetup.ChannelType[kChannel] = 8;
        SetScale(scale, 32768.0f);
        EXPECT_TRUE(std::isnan(PhysicalToCode(kChannel, 150.0f))) << scale;
        // An odd starting value proves that the 0 read afterwards was written by the conversion
        // and was not there already.
        gRawFrame[kChannel] = 777;
        EXPECT_EQ(Convert(15000), 0) << scale;
    }
}

TEST_F(ConversionChannel, ATemperatureChannelKeepsItsFilteredPhysicalValue) {
    gSetup.ChannelType[kChannel] = 2;
    gSetup.filter[kChannel] = 10.0f;
    // The low bit switches the filter on; the restart bit makes the next sample design it and fill
    // its history.
    gFilterControl[kChannel] = 1 | kFilterRestart;
    SetScale(0.01f, 32768.5f);
    EXPECT_EQ(Convert(10000), 32768) << "the first sample seeds the filter: 0 °C";
    EXPECT_NEAR(gChannelPhysical[kChannel], 0.0, 1e-3);
    Convert(13851);
    // A step of 100 °C enters at 1 / D of its height (D = 1059.228).
    EXPECT_NEAR(gChannelPhysical[kChannel], 100.0 / 1059.228, 1e-4) << "filtered in degrees";
    // 2000 samples at 1 kHz are two seconds, long past the settling time of a 10 Hz filter. The
    // remaining 0.001 °C is a tenth of a code, well inside the half-code margin.
    for (int i = 0; i < 2000; ++i) Convert(13851);
    EXPECT_NEAR(gChannelPhysical[kChannel], 100.0, 1e-3);
    EXPECT_EQ(gRawFrame[kChannel], 42768);
}

TEST_F(ConversionChannel, ChannelsOutsideTheModulesAreLeftAlone) {
    // kFifoChannels is the first index past the channels that can be converted. The marker shows
    // that its word is not written, and -1 has to be turned away before it indexes an array.
    gRawFrame[kFifoChannels] = 4321;
    ConvertChannelSample(kFifoChannels);
    ConvertChannelSample(-1);
    EXPECT_EQ(gRawFrame[kFifoChannels], 4321);
}

// Fixture that calls the filter without a conversion around it. Design only stores the inputs and
// sets the restart bit; the coefficients are worked out by the next Filter call, so a test must
// filter a sample before it looks at them.
class ConversionFilter : public ConversionChannel {
protected:
    static void Design(float fc, double fs) {
        gSetup.filter[kChannel] = fc;
        gSampleFrequency = fs;
        gFilterControl[kChannel] = 1 | kFilterRestart;
    }
    static float Filter(float x) { return FilterChannelValue(kChannel, x); }
};

TEST_F(ConversionFilter, DesignValuesOfTenHertzAtOneKilohertz) {
    Design(10.0f, 1000.0);
    Filter(0.0f);
    const ChannelFilter& filter = gChannelFilter[kChannel];
    EXPECT_EQ(filter.enabled, 1);
    // With C = fs / (pi fc) = 31.831, D = 1 + sqrt(2) C + C² = 1059.228, b1 = 2 (C² - 1) / D and
    // b2 = -(1 - sqrt(2) C + C²) / D.
    EXPECT_NEAR(filter.D, 1059.228, 1e-3);
    EXPECT_NEAR(filter.b1, 1.911226, 1e-6);
    EXPECT_NEAR(filter.b2, -0.915003, 1e-6);
    EXPECT_EQ(gFilterControl[kChannel], 1) << "the restart bit is cleared";
}

TEST_F(ConversionFilter, AConstantInputPassesWithGainOneFromTheFirstSample) {
    Design(10.0f, 1000.0);
    // Seeding the history with the first sample is what avoids a climb from zero; the gain at rest
    // is 4 / D / (1 - b1 - b2) = 1.
    for (int i = 0; i < 500; ++i) EXPECT_NEAR(Filter(123.25f), 123.25, 1e-3) << "sample " << i;
}

// A second-order Butterworth step: about 4.32 % overshoot (exp(-pi)), peak
// at pi / (wc / sqrt 2) = 70.7 ms for 10 Hz, then settled at the step height.
TEST_F(ConversionFilter, StepResponse) {
    Design(10.0f, 1000.0);
    // This zero seeds the history. Without it the first 1.0 would be the seed and there would be
    // no step to follow.
    Filter(0.0f);
    float peak = 0.0f;
    int peakAt = 0;
    float last = 0.0f;
    for (int n = 1; n <= 1000; ++n) {
        last = Filter(1.0f);
        if (last > peak) {
            peak = last;
            peakAt = n;
        }
    }
    EXPECT_NEAR(peak, 1.0 + std::exp(-std::numbers::pi), 0.003);
    EXPECT_NEAR(peakAt, 71, 3);
    EXPECT_NEAR(last, 1.0, 1e-4);
}

// Bilinear transform without pre-warping: the analog prototype's cut-off
// lands at tan(pi f / fs) = pi fc / fs, a little below fc.
double DesignGain(double f, double fc, double fs) {
    // For fc = 10 and fs = 1000 the ratio is about 1.0003 at 10 Hz, giving 0.707, and about 2.003
    // at 20 Hz, giving 0.242.
    const double ratio = std::tan(std::numbers::pi * f / fs) / (std::numbers::pi * fc / fs);
    return 1.0 / std::sqrt(1.0 + std::pow(ratio, 4));
}

struct GainCase {
    double frequency;
    const char* what;
};

const GainCase kGains[] = {
    {2.0, "pass band"}, {10.0, "the cut-off, about -3 dB"}, {20.0, "an octave above"}, {100.0, "a decade above"},
};

TEST_F(ConversionFilter, SineGainsFollowTheDesign) {
    constexpr double fs = 1000.0;
    constexpr double fc = 10.0;
    for (const GainCase& c : kGains) {
        SetUp();
        Design(static_cast<float>(fc), fs);
        Filter(0.0f);
        // Transient out, then the amplitude over whole periods.
        double sumSin = 0.0;
        double sumCos = 0.0;
        constexpr int kSkip = 2000;
        // 4000 samples last four seconds, which hold whole periods of the tabled frequencies (8
        // periods at 2 Hz, 400 at 100 Hz). A broken period would leak into the sums.
        constexpr int kMeasured = 4000;
        for (int n = 1; n <= kSkip + kMeasured; ++n) {
            const double phase = 2.0 * std::numbers::pi * c.frequency * n / fs;
            const double y = Filter(static_cast<float>(std::sin(phase)));
            if (n <= kSkip) continue;
            sumSin += y * std::sin(phase);
            sumCos += y * std::cos(phase);
        }
        // Taking both the sine and the cosine part makes the result independent of the filter's
        // phase shift. The factor 2 / N is there because a squared sine averages one half.
        const double gain = 2.0 / kMeasured * std::hypot(sumSin, sumCos);
        EXPECT_NEAR(gain, DesignGain(c.frequency, fc, fs), 2e-3) << c.what;
    }
    EXPECT_NEAR(DesignGain(10.0, fc, fs), std::numbers::sqrt2 / 2, 2e-3) << "cut-off at -3 dB";
}

TEST_F(ConversionFilter, ACutOffAboveAQuarterOfTheSamplingFrequencyDisablesIt) {
    // 300 Hz is above the limit of 1000 / 4 = 250 Hz, so values must come back exactly, not just
    // closely.
    Design(300.0f, 1000.0);
    const float inputs[] = {5.0f, -3.0f, 1000.0f, 0.0f, 42.5f};
    for (float x : inputs) EXPECT_EQ(Filter(x), x);
    EXPECT_EQ(gChannelFilter[kChannel].enabled, 0);
}

TEST_F(ConversionFilter, OffPassesValuesAndKeepsNoState) {
    gFilterControl[kChannel] = 0;
    gSetup.filter[kChannel] = 10.0f;
    const ChannelFilter before = gChannelFilter[kChannel];
    const float inputs[] = {5.0f, -3.0f, 1000.0f};
    for (float x : inputs) EXPECT_EQ(Filter(x), x);
    // Comparing bytes catches a write to any field of the filter, even one that leaves the output
    // as it was.
    EXPECT_EQ(memcmp(&before, &gChannelFilter[kChannel], sizeof before), 0);
}

TEST_F(ConversionFilter, ARestartSeedsTheHistoryWithTheNextSample) {
    Design(10.0f, 1000.0);
    for (int i = 0; i < 50; ++i) Filter(0.0f);
    gFilterControl[kChannel] |= kFilterRestart;
    // The 50 comes back at once. Had the old zeros stayed in the history, it would have entered at
    // 50 / 1059.228, about 0.047.
    EXPECT_EQ(Filter(50.0f), 50.0f);
    for (int i = 0; i < 20; ++i) EXPECT_NEAR(Filter(50.0f), 50.0, 1e-3);
}

struct UnusableDesignCase {
    float fc;
    double fs;
    const char* what;
};

const UnusableDesignCase kUnusableDesigns[] = {
    {0.0f, 1000.0, "cut-off 0"},   {-5.0f, 1000.0, "negative cut-off"}, {kNaN, 1000.0, "cut-off not a number"},
    {kInf, 1000.0, "infinite cut-off"}, {10.0f, 0.0, "no sampling frequency"},
    {10.0f, std::numeric_limits<double>::quiet_NaN(), "sampling frequency not a number"},
};

TEST_F(ConversionFilter, AnUnusableDesignPassesValuesUnchanged) {
    for (const UnusableDesignCase& c : kUnusableDesigns) {
        SetUp();
        Design(c.fc, c.fs);
        EXPECT_EQ(Filter(7.0f), 7.0f) << c.what;
        EXPECT_EQ(Filter(9.0f), 9.0f) << c.what;
        EXPECT_EQ(gChannelFilter[kChannel].enabled, 0) << c.what;
        // A cut-off of 0 would put a division by zero into D; the stored value has to stay finite
        // even though the filter is off.
        EXPECT_TRUE(std::isfinite(gChannelFilter[kChannel].D)) << c.what;
    }
}

// The output feeds back into the filter, so one NaN kept in the history would spoil the samples
// after it. The bad sample itself still answers NaN, and the next one returns to 20.
TEST_F(ConversionFilter, AValueThatIsNotANumberDoesNotStayInTheHistory) {
    Design(10.0f, 1000.0);
    Filter(20.0f);
    EXPECT_TRUE(std::isnan(Filter(kNaN)));
    for (int i = 0; i < 20; ++i) EXPECT_NEAR(Filter(20.0f), 20.0, 1e-3);
}

TEST_F(ConversionChannel, NotANumberReachesTheRawFrameAsCodeZero) {
    gSetup.ChannelType[kChannel] = 3;
    gSetup.thermocouple[kChannel] = 1;
    gSetup.compensationSF[kChannel] = 1;
    // A NaN step makes the input voltage NaN, and compensation is off, so nothing but that voltage
    // decides the temperature.
    gInputVoltsPerCode[kChannel] = kNaN;
    SetScale(0.01f, 32768.0f);
    gRawFrame[kChannel] = 777;
    EXPECT_EQ(Convert(40000), 0);
}

}  // namespace
