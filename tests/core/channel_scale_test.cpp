// Channel display scale, scaling laws, input range selection and the raw
// conversions: tables of channel settings and the values they must give.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>

#include "acquisition/channel_scale_apply.h"
#include "core/channel_print_format.h"
#include "core/channel_scale.h"
#include "core/device_files.h"
#include "core/input_ranges.h"
#include "core/setup_record.h"
#include "core/thermocouple_emf.h"
#include "core/value_format.h"

namespace {

// Nearly all channel tests work on this one input channel. The helpers below write its setup
// fields, and the tests read the per-channel results at the same index.
constexpr int kChannel = 5;
// Counts per calibre of a direct reading. The expected factor is calibre / 50000, so the 2 V
// calibre weighs 40 µV per count.
constexpr uint16_t kGain = 50000;
// Non-zero, so that a direct conversion which ignored the calibration offset would fail: the zero
// code is 32868, not 32768.
constexpr int16_t kOffset = 100;

// Each test starts from a zeroed channel and a known calibration, and gives
// back the setup and calibration it found.
class ChannelScaleFixture : public ::testing::Test {
protected:
    void SetUp() override {
        savedSetup_ = std::make_unique<SetupRecord>(gSetup);
        savedCalibration_ = gCalibration;
        // Every calibration word gets the same pair, so the expected factors do not depend on
        // which word a range selection picks.
        for (int k = 0; k < kCalibrationWords; ++k) {
            gCalibration.gainWords[k] = kGain;
            gCalibration.offsetWords[k] = kOffset;
        }
        Channel(0, 0, 0);
    }
    // Puts back only the setup and the calibration. Computed results such as gScaleBottom or
    // gCodeScale keep the last test's values, so a test must set or compute those it reads.
    void TearDown() override {
        gSetup = *savedSetup_;
        gCalibration = savedCalibration_;
    }
    // Resets all the fields below, not only the three passed in, so it has to come before
    // Coefficients and before any shunt or ChannelOffset a test chooses. The zoom fields are left
    // alone: a test that computes a scale calls Zoom as well.
    static void Channel(uint8_t type, uint8_t subKind, uint8_t law) {
        gSetup.ChannelType[kChannel] = type;
        gSetup.SubKind[kChannel] = subKind;
        gSetup.function[kChannel] = law;
        gSetup.coeffFoncA[kChannel] = gSetup.coeffFoncB[kChannel] = 0.0f;
        gSetup.coeffFoncC[kChannel] = gSetup.coeffFoncD[kChannel] = 0.0f;
        // With 1 ohm a current channel has as many volts at its input as amperes, so the shunt
        // changes nothing until a test sets another value.
        gSetup.shunt[kChannel] = 1.0f;
        gSetup.formatISO[kChannel] = 0;
        gSetup.ChannelOffset[kChannel] = 0;
        gSetup.thermocouple[kChannel] = 0;
    }
    // What each coefficient means depends on the scaling law of the channel. Law 0 ignores all
    // four.
    static void Coefficients(float a, float b, float c, float d) {
        gSetup.coeffFoncA[kChannel] = a;
        gSetup.coeffFoncB[kChannel] = b;
        gSetup.coeffFoncC[kChannel] = c;
        gSetup.coeffFoncD[kChannel] = d;
    }
    // Writes the stored zoom; ComputeChannelDisplayScale must follow before the scale globals
    // reflect it. Screen runs from -100 (bottom) to 100 (top) and says where position sits: bottom
    // = position - span * (screen + 100) / 200. Span 8 with position 1 at -50 gives a bottom of 1
    // - 2 = -1 and a top of 7.
    static void Zoom(float span, float position, int8_t screen) {
        gSetup.range[kChannel] = span;
        gSetup.zeroPosition[kChannel] = position;
        gSetup.positionEcran[kChannel] = screen;
    }

private:
    std::unique_ptr<SetupRecord> savedSetup_;
    CalibrationRecord savedCalibration_{};
};

// The marker is a NaN bit pattern, and a NaN compares unequal even to itself, so the bits are
// compared. Another NaN does not pass as the marker.
bool IsInvalidMarker(float value) { return std::bit_cast<uint32_t>(value) == 0x7FFFFFFFu; }

// ---- Scaling laws

struct LawCase {
    uint8_t law;
    // Coefficients a law does not use are 0 in the table, except in the second law 0 case, where
    // the 9s must have no effect.
    float a, b, c, d;
    float measured;
    float displayed;
};

// WithParamInterface adds only the parameter to the fixture. TestWithParam would bring in a second
// ::testing::Test base beside the one the fixture already has.
class ChannelScaleLaws : public ChannelScaleFixture, public ::testing::WithParamInterface<LawCase> {};

TEST_P(ChannelScaleLaws, ForwardGivesTheDisplayedValueAndTheInverseGivesItBack) {
    const LawCase& k = GetParam();
    Channel(0, 0, k.law);
    Coefficients(k.a, k.b, k.c, k.d);
    const float displayed = ApplyScalingLaw(kChannel, k.measured);
    // The tolerance is relative above 1 and absolute below it: 0.002 for an expected 20, but still
    // 0.0001 for an expected 0.
    EXPECT_NEAR(displayed, k.displayed, 1e-4f * std::fmax(1.0f, std::fabs(k.displayed)));
    // The inverse gets the value just computed, not the one from the table, so this checks the
    // round trip. A new case must therefore have a measured value that the inverse can choose.
    EXPECT_NEAR(InvertScalingLaw(kChannel, displayed), k.measured,
                1e-4f * std::fmax(1.0f, std::fabs(k.measured)));
}

// The numbers follow these forms: laws 2 and 3 are aX + b, 4 is aX² + bX + c, 5 is a ln X + b, 6
// is a √(c + dX) + b, 7 is a e^(cX) + b and 8 is a / X + b. Law 1 through (1, 5) and (3, 9) has
// slope 2, so 4 gives 11. For law 4, (X + 1)² = 16 has the roots 3 and -5, and -5 must come back.
// For law 6, 2 √(1 + 3 * 5) + 1 = 9.
INSTANTIATE_TEST_SUITE_P(
    EveryLaw, ChannelScaleLaws,
    ::testing::Values(LawCase{0, 0, 0, 0, 0, 3.5f, 3.5f}, LawCase{0, 9, 9, 9, 9, -2.0f, -2.0f},
                      // unitChange through (a, d) and (b, c)
                      LawCase{1, 0, 10, 100, 0, 2.0f, 20.0f}, LawCase{1, 1, 3, 9, 5, 4.0f, 11.0f},
                      LawCase{1, 1, 3, 9, 5, -1.5f, 0.0f},
                      LawCase{2, 2, 1, 0, 0, 3.0f, 7.0f}, LawCase{2, -0.5f, 10, 0, 0, 4.0f, 8.0f},
                      LawCase{3, 2, 1, 0, 0, 3.0f, 7.0f}, LawCase{3, 0.5f, -1, 0, 0, 10.0f, 4.0f},
                      // the root of larger magnitude comes back
                      LawCase{4, 1, 2, 1, 0, -5.0f, 16.0f}, LawCase{4, 2, 0, -8, 0, 3.0f, 10.0f},
                      LawCase{4, 1, -2, 0, 0, 4.0f, 8.0f},
                      LawCase{5, 2, 1, 0, 0, 7.389056f, 5.0f}, LawCase{5, 3, -1, 0, 0, 1.0f, -1.0f},
                      LawCase{6, 2, 1, 1, 3, 5.0f, 9.0f}, LawCase{6, 1, 0, 0, 4, 4.0f, 4.0f},
                      LawCase{7, 3, 1, 0.5f, 0, 2.0f, 9.154845f}, LawCase{7, 1, 0, -1, 0, 0.0f, 1.0f},
                      LawCase{8, 4, 1, 0, 0, 2.0f, 3.0f}, LawCase{8, -2, 5, 0, 0, 0.25f, -3.0f}));

struct SoundLawCase {
    const char* what;
    uint8_t law;
    float a, b, c, d;
    // Chooses the direction: when true, argument is a displayed value and expected is the measured
    // one.
    bool inverse;
    float argument;
    float expected;
};

class ChannelScaleLawEdges : public ChannelScaleFixture, public ::testing::WithParamInterface<SoundLawCase> {};

// Covers the inputs where the plain formula would divide by zero, take the logarithm of zero or of
// a negative number, or has no law to apply.
TEST_P(ChannelScaleLawEdges, GiveADefinedFiniteValue) {
    const SoundLawCase& k = GetParam();
    Channel(0, 0, k.law);
    Coefficients(k.a, k.b, k.c, k.d);
    const float value = k.inverse ? InvertScalingLaw(kChannel, k.argument) : ApplyScalingLaw(kChannel, k.argument);
    // ASSERT ends the case here on an infinity or a NaN, before a comparison in which the
    // difference would have no meaning.
    ASSERT_TRUE(std::isfinite(value)) << k.what;
    EXPECT_NEAR(value, k.expected, 1e-4f * std::fmax(1.0f, std::fabs(k.expected))) << k.what;
}

// The logarithm cases rest on a floor of 1e-9, whose ln is -20.723266. The flat unit change keeps
// its intercept 5 and divides by 1 in place of slope 0, so 8 comes back as 3. The quadratic with a
// = 0 is solved as 2X + 1 = 7, giving 3; with b = 0 too there is nothing to solve and the answer
// is 0. Laws 9 and 200 pass the value through in both directions.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChannelScaleLawEdges,
    ::testing::Values(SoundLawCase{"1/0 is taken as 1e9", 8, 2, 3, 0, 0, false, 0.0f, 2e9f + 3.0f},
                      SoundLawCase{"the inverse of b is 1e9", 8, 2, 3, 0, 0, true, 3.0f, 1e9f},
                      SoundLawCase{"ln of 0 is ln of 1e-9", 5, 1, 0, 0, 0, false, 0.0f, -20.723266f},
                      SoundLawCase{"ln uses the magnitude", 5, 1, 0, 0, 0, false, -7.389056f, 2.0f},
                      SoundLawCase{"the inverse exponential at b", 7, 1, 0, 1, 0, true, 0.0f, -20.723266f},
                      SoundLawCase{"the inverse exponential below b", 7, 1, 0, 1, 0, true, -7.389056f, 2.0f},
                      SoundLawCase{"a flat unit change is undone as slope 1", 1, 1, 3, 5, 5, true, 8.0f, 3.0f},
                      SoundLawCase{"a quadratic without a square term is a line", 4, 0, 2, 1, 0, true, 7.0f, 3.0f},
                      SoundLawCase{"a constant quadratic gives 0", 4, 0, 0, 1, 0, true, 7.0f, 0.0f},
                      SoundLawCase{"a law beyond the table is no law", 9, 2, 3, 0, 0, false, 4.0f, 4.0f},
                      SoundLawCase{"its inverse neither", 200, 2, 3, 0, 0, true, 4.0f, 4.0f}));

// For a current channel the inverse goes one step further than undoing the law: it multiplies by
// the shunt. With a = 2 and 50 ohm, a displayed 0.2 is 0.1 A and so 5 V.
TEST_F(ChannelScaleFixture, ChannelScaleCurrentInverseIsInVoltsAtTheInput) {
    Channel(1, 0, 2);
    Coefficients(2.0f, 0.0f, 0.0f, 0.0f);
    gSetup.shunt[kChannel] = 50.0f;
    EXPECT_FLOAT_EQ(InvertScalingLaw(kChannel, 0.2f), 5.0f);
    Channel(1, 0, 0);
    // Channel has just put the shunt back to 1, so it is set again. Without a law 0.2 A gives 10
    // V.
    gSetup.shunt[kChannel] = 50.0f;
    EXPECT_FLOAT_EQ(InvertScalingLaw(kChannel, 0.2f), 10.0f);
}

// ---- Display scale

struct DisplayCase {
    const char* what;
    uint8_t type;
    uint8_t law;
    // Follows the user's choice only when a scaling law is active; the table has a case with law 0
    // where it must be ignored.
    uint8_t formatIso;
    float span, position;
    int8_t screen;
    float bottom, top;
    // The exponent counts powers of a thousand: 0.2 V shows as 200.0 mV, so -1 with one decimal,
    // and 2e-5 shows as 20.00 micro, so -2 with two.
    int exponent, decimals;
    uint8_t format;
};

class ChannelScaleDisplay : public ChannelScaleFixture, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(ChannelScaleDisplay, BottomTopExponentDecimalsAndFormat) {
    const DisplayCase& k = GetParam();
    Channel(k.type, 0, k.law);
    // Makes law 2 the identity, so the scaled cases differ from the unscaled ones by the rules for
    // limits and formats, not by their numbers.
    Coefficients(1.0f, 0.0f, 0.0f, 0.0f);
    gSetup.formatISO[kChannel] = k.formatIso;
    Zoom(k.span, k.position, k.screen);
    ComputeChannelDisplayScale(kChannel);
    // Scales with the span above 1; small spans get a fixed 1e-6.
    const float tolerance = 1e-6f * std::fmax(1.0f, std::fabs(k.top - k.bottom));
    EXPECT_NEAR(gScaleBottom[kChannel], k.bottom, tolerance) << k.what;
    EXPECT_NEAR(gScaleTop[kChannel], k.top, tolerance) << k.what;
    // The copies are compared exactly, because they must hold the same value and not a second
    // calculation of it.
    EXPECT_EQ(gScaleBottomCopy[kChannel], gScaleBottom[kChannel]) << k.what;
    EXPECT_EQ(gScaleTopCopy[kChannel], gScaleTop[kChannel]) << k.what;
    EXPECT_EQ(gScaleExponent[kChannel], k.exponent) << k.what;
    EXPECT_EQ(gScaleDecimals[kChannel], k.decimals) << k.what;
    EXPECT_EQ(gNumberFormat[kChannel], k.format) << k.what;
}

// The limits act before the bounds are formed. A 500 V span becomes 200 and gives -100..100, while
// a scaled channel keeps its 500. The counter's position 500 is forced to 0, the frequency's -50
// to 0, and conductance to span 10 at position 10, hence 10..20. A NaN span with an infinite
// position ends as span 1 around 0, shown as 500.0 mV.
INSTANTIATE_TEST_SUITE_P(
    Ranges, ChannelScaleDisplay,
    ::testing::Values(
        DisplayCase{"position at the bottom", 0, 0, 0, 10, 0, -100, 0, 10, 0, 2, kNumberFormatPrefix},
        DisplayCase{"position in the middle", 0, 0, 0, 10, 0, 0, -5, 5, 0, 3, kNumberFormatPrefix},
        DisplayCase{"position at the top", 0, 0, 0, 10, 0, 100, -10, 0, 0, 2, kNumberFormatPrefix},
        DisplayCase{"10.00 V", 0, 0, 0, 20, 0, 0, -10, 10, 0, 2, kNumberFormatPrefix},
        DisplayCase{"200.0 mV", 0, 0, 0, 0.4f, 0, 0, -0.2f, 0.2f, -1, 1, kNumberFormatPrefix},
        DisplayCase{"1.000 mV", 0, 0, 0, 0.002f, 0, 0, -0.001f, 0.001f, -1, 3, kNumberFormatPrefix},
        DisplayCase{"a quarter screen up", 0, 0, 0, 8, 1, -50, -1, 7, 0, 3, kNumberFormatPrefix},
        DisplayCase{"a voltage span is clamped", 0, 0, 0, 500, 0, 0, -100, 100, 0, 1, kNumberFormatPrefix},
        DisplayCase{"a scaled span is kept", 0, 2, 0, 500, 0, 0, -250, 250, 0, 1, kNumberFormatPrefix},
        DisplayCase{"scaled micro stays micro", 0, 2, 0, 4e-5f, 0, 0, -2e-5f, 2e-5f, -2, 2, kNumberFormatPrefix},
        DisplayCase{"scaled in exponent form", 0, 2, 1, 2000, 0, 0, -1000, 1000, 1, 3, kNumberFormatExponent},
        DisplayCase{"scaled plain below 1", 0, 2, 2, 0.02f, 0, 0, -0.01f, 0.01f, 0, 4, kNumberFormatPlain},
        DisplayCase{"the user format is ignored without a law", 0, 0, 1, 20, 0, 0, -10, 10, 0, 2,
                    kNumberFormatPrefix},
        DisplayCase{"thermocouple", 3, 0, 0, 100, 0, -100, 0, 100, 0, 1, kNumberFormatTemperature},
        DisplayCase{"temperature in thousands is whole", 3, 0, 0, 5000, 5000, 100, 0, 5000, 0, 0,
                    kNumberFormatTemperature},
        DisplayCase{"resistance thermometer", 7, 0, 0, 50, 20, 0, -5, 45, 0, 2, kNumberFormatTemperature},
        DisplayCase{"a counter cannot move", 6, 0, 0, 1e6f, 500, -100, 0, 1e6f, 0, 0, kNumberFormatPlain},
        DisplayCase{"conductance is fixed", 5, 0, 0, 300, -3, -100, 10, 20, 0, 2, kNumberFormatPlain},
        DisplayCase{"frequency", 4, 0, 0, 1000, -50, -100, 0, 1000, 1, 3, kNumberFormatPrefix},
        DisplayCase{"a span that is not a number", 0, 0, 0, NAN, INFINITY, 0, -0.5f, 0.5f, -1, 1,
                    kNumberFormatPrefix}));

// Follows the zoom between its three places: the working copy, gSetup and a separate setup image.
// Storing copies the working values out; loading brings them in and clamps them.
TEST_F(ChannelScaleFixture, ChannelScaleZoomStoresBackAndLoadsFromAnImage) {
    gWorkingSpan[kChannel] = 40.0f;
    gWorkingPosition[kChannel] = -3.0f;
    StoreChannelZoom(kChannel);
    EXPECT_EQ(gSetup.range[kChannel], 40.0f);
    EXPECT_EQ(gSetup.zeroPosition[kChannel], -3.0f);

    auto image = std::make_unique<SetupRecord>();
    image->ChannelType[kChannel] = 0;
    image->SubKind[kChannel] = 2;  // a derivative voltage has the wide limits
    image->range[kChannel] = 500.0f;
    image->zeroPosition[kChannel] = 300.0f;
    // The limits come from the image's own type and sub-kind. gSetup has sub-kind 0 on this
    // channel, which would have cut the span to 200.
    LoadChannelZoomFrom(kChannel, *image);
    EXPECT_EQ(gWorkingSpan[kChannel], 500.0f);
    EXPECT_EQ(gWorkingPosition[kChannel], 300.0f);
    // Sub-kind 1 has the ordinary voltage limits, so the same stored 500 and 300 now load as 200
    // and 100.
    image->SubKind[kChannel] = 1;
    LoadChannelZoomFrom(kChannel, *image);
    EXPECT_EQ(gWorkingSpan[kChannel], 200.0f);
    EXPECT_EQ(gWorkingPosition[kChannel], 100.0f);
    gWorkingSpan[kChannel] = 7.0f;
    StoreChannelZoomTo(kChannel, *image);
    EXPECT_EQ(image->range[kChannel], 7.0f);
    // Storing to an image must leave the live setup alone: it still holds the 40 stored at the
    // start.
    EXPECT_EQ(gSetup.range[kChannel], 40.0f);
}

TEST_F(ChannelScaleFixture, ChannelScaleFunctionChannelsHaveTheWideLimits) {
    // A channel from 204 up is a function channel. No type is set for it here; the limits must
    // come from its number.
    constexpr int kFunction = 210;
    gSetup.range[kFunction] = 1e13f;
    gSetup.zeroPosition[kFunction] = -5e12f;
    LoadChannelZoom(kFunction);
    EXPECT_EQ(gWorkingSpan[kFunction], 1e12f);
    EXPECT_EQ(gWorkingPosition[kFunction], -1e12f);
}

// ---- Input range selection

struct RangeCase {
    const char* what;
    uint8_t type, subKind, law;
    float a;
    float span, position;
    int8_t screen;
    float shunt;
    // Used by the counter case as a level in tenths: 120 stands for the 12 in the case's name.
    int16_t channelOffset;
    int index;  // -1: not checked
    // Input units per raw count, after the shunt but before any scaling law: the case scaled by 2
    // still expects 2 V / 50000.
    float codeScale;
    // The raw code that reads as zero: the calibrated zero for direct readings, 32768 for other
    // signed ones and 0 for those that count up from the bottom.
    float codeOffset;
    uint8_t resistanceRange;
};

// 32868, the zero code of a direct reading with the fixture's offset.
constexpr float kZeroCode = 32768.0f + kOffset;

class InputRangeSelection : public ChannelScaleFixture, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(InputRangeSelection, CalibreAndRawFactors) {
    const RangeCase& k = GetParam();
    Channel(k.type, k.subKind, k.law);
    // With b = c = 0 and d = 1, law 2 becomes aX and law 6 becomes a √X, so the single coefficient
    // a in the table is enough for both.
    Coefficients(k.a, 0.0f, 0.0f, 1.0f);
    gSetup.shunt[kChannel] = k.shunt;
    gSetup.ChannelOffset[kChannel] = k.channelOffset;
    Zoom(k.span, k.position, k.screen);
    // Only this call is needed: it also selects the input range and fills the raw factors checked
    // below.
    ComputeChannelDisplayScale(kChannel);
    // The thermocouple cases give -1, since their calibre depends on an EMF;
    // InputRangeThermocoupleCalibreCoversItsEmf checks it instead.
    if (k.index >= 0) {
        EXPECT_EQ(gRangeIndex[kChannel], k.index) << k.what;
    }
    // The tolerance is purely relative because the expected factors run from millionths to 1000.
    EXPECT_NEAR(gCodeScale[kChannel], k.codeScale, 1e-6f * k.codeScale) << k.what;
    EXPECT_FLOAT_EQ(gCodeOffset[kChannel], k.codeOffset) << k.what;
    EXPECT_EQ(gResistanceRange[kChannel], k.resistanceRange) << k.what;
}

// A direct calibre covers twice the larger bound: -1.5..0.5 V needs 3 V and takes the 5 V calibre,
// though its span is only 2. Through 10 ohm, 1 A is 10 V and takes 20 V. RMS counts over the
// calibre that covers the bound itself, while the index lies two steps higher: 1 V full scale at
// index 12. For law 6 with a = 1e-19 the inverse of 5e11 overflows a float, and index 14 is
// expected. A thermocouple to 70 counts as 110 and takes the 1000 step; to 50 it counts as 90 and
// takes 200.
INSTANTIATE_TEST_SUITE_P(
    TypesAndSensitivities, InputRangeSelection,
    ::testing::Values(
        RangeCase{"-1..1 V", 0, 0, 0, 0, 2, 0, 0, 1, 0, 11, 2.0f / kGain, kZeroCode, 0},
        RangeCase{"-1.5..0.5 V", 0, 0, 0, 0, 2, -0.5f, 0, 1, 0, 12, 5.0f / kGain, kZeroCode, 0},
        RangeCase{"up to 150 V", 0, 0, 0, 0, 150, 0, -100, 1, 0, 17, 200.0f / kGain, kZeroCode, 0},
        RangeCase{"inside the margin", 0, 0, 0, 0, 1.9999f, 0, 0, 1, 0, 11, 2.0f / kGain, kZeroCode, 0},
        RangeCase{"just past a calibre", 0, 0, 0, 0, 2.001f, 0, 0, 1, 0, 12, 5.0f / kGain, kZeroCode, 0},
        RangeCase{"-10..10 mV", 0, 0, 0, 0, 0.02f, 0, 0, 1, 0, 5, 0.02f / kGain, kZeroCode, 0},
        RangeCase{"current through 10 ohm", 1, 0, 0, 0, 2, 0, 0, 10, 0, 14, 20.0f / kGain / 10.0f, kZeroCode, 0},
        RangeCase{"RMS voltage", 0, 1, 0, 0, 2, 0, 0, 1, 0, 12, 1.0f / 65536.0f, 0, 0},
        RangeCase{"RMS current", 1, 1, 0, 0, 2, 0, 0, 4, 0, 14, 5.0f / 65536.0f / 4.0f, 0, 0},
        RangeCase{"derivative", 0, 2, 0, 0, 2, 0, 0, 1, 0, 11, 2.0f / 65536.0f, 32768.0f, 0},
        RangeCase{"a current's sub-kind 2 is direct", 1, 2, 0, 0, 2, 0, 0, 1, 0, 11, 2.0f / kGain, kZeroCode, 0},
        RangeCase{"scaled by 2", 0, 0, 2, 2, 4, 0, 0, 1, 0, 11, 2.0f / kGain, kZeroCode, 0},
        RangeCase{"both bounds not finite", 0, 0, 6, 1e-19f, 1e12f, 0, 0, 1, 0, 14, 20.0f / kGain, kZeroCode, 0},
        RangeCase{"frequency to 2500", 4, 0, 0, 0, 2500, 0, -100, 1, 0, 11, 10000.0f / 65536.0f, 0, 0},
        RangeCase{"frequency to 50", 4, 0, 0, 0, 50, 0, -100, 1, 0, 11, 100.0f / 65536.0f, 0, 0},
        RangeCase{"frequency above 100000", 4, 0, 0, 0, 150000, 0, -100, 1, 0, 11, 150000.0f / 65536.0f, 0, 0},
        RangeCase{"counter level 12", 6, 0, 0, 0, 1000, 0, -100, 1, 120, 15, 1.0f, 0, 0},
        RangeCase{"counter to 600000", 6, 0, 0, 0, 600000, 0, -100, 1, 0, 11, 100.0f, 0, 0},
        RangeCase{"counter to 1e7", 6, 0, 0, 0, 1e7f, 0, -100, 1, 0, 11, 1000.0f, 0, 0},
        RangeCase{"resistance to 2000", 8, 0, 0, 0, 2000, 0, -100, 1, 0, 11, 2000.0f / 65536.0f, 0, 1},
        RangeCase{"resistance to 500", 8, 0, 0, 0, 500, 0, -100, 1, 0, 11, 500.0f / 65536.0f, 0, 0},
        RangeCase{"calculated", 9, 0, 0, 0, 50, 0, -100, 1, 0, 11, 100.0f / 65536.0f, 0, 0},
        RangeCase{"conductance", 5, 0, 0, 0, 10, 10, -100, 1, 0, 15, 50.0f / kGain, kZeroCode, 0},
        RangeCase{"PT100 to 90", 2, 0, 0, 0, 90, 0, -100, 1, 0, 11, 200.0f / 65536.0f, 32768.0f, 0},
        RangeCase{"PT100 to 200", 2, 0, 0, 0, 200, 0, -100, 1, 0, 11, 1000.0f / 65536.0f, 32768.0f, 0},
        RangeCase{"high PT to 500", 7, 0, 0, 0, 500, 0, -100, 1, 0, 11, 5000.0f / 65536.0f, 32768.0f, 1},
        RangeCase{"thermocouple counts 40 more", 3, 0, 0, 0, 70, 0, -100, 1, 0, -1, 1000.0f / 65536.0f, 32768.0f, 0},
        RangeCase{"thermocouple to 50", 3, 0, 0, 0, 50, 0, -100, 1, 0, -1, 200.0f / 65536.0f, 32768.0f, 0},
        RangeCase{"a type without a case is direct", 12, 0, 0, 0, 2, 0, 0, 1, 0, 11, 2.0f / kGain, kZeroCode, 0}));

struct CalibreCase {
    int index;
    float value;
};

// Needs no fixture, since CalibreValue is checked from its index alone.
class InputRangeCalibres : public ::testing::TestWithParam<CalibreCase> {};

TEST_P(InputRangeCalibres, FollowTheOneTwoFiveSeries) {
    // The tolerance shrinks with the value, so the two entries of 0 must match exactly.
    EXPECT_NEAR(CalibreValue(GetParam().index), GetParam().value, GetParam().value * 1e-6f);
}

// Three indexes make a decade, starting at 0.001 for index 1: index 19 is six decades on, 1000.
// Index 0 and index 40 lie outside the series and give 0.
INSTANTIATE_TEST_SUITE_P(Table, InputRangeCalibres,
                         ::testing::Values(CalibreCase{0, 0}, CalibreCase{1, 0.001f}, CalibreCase{2, 0.002f},
                                           CalibreCase{3, 0.005f}, CalibreCase{4, 0.01f}, CalibreCase{10, 1},
                                           CalibreCase{11, 2}, CalibreCase{17, 200}, CalibreCase{19, 1000},
                                           CalibreCase{28, 1e6f}, CalibreCase{39, 5e9f}, CalibreCase{40, 0}));

// A step's limit belongs to the next step: 99.9 still takes 200, 100 already takes 1000. The
// calibre search starts at index 1, since index 0 has no calibre, and a value too large for it
// ends at the search limit instead of running on.
TEST(InputRangeSteps, TemperatureStepsAndTheSearchLimit) {
    EXPECT_EQ(RangeStepForSpan(99.9f), 200.0f);
    EXPECT_EQ(RangeStepForSpan(100.0f), 1000.0f);
    EXPECT_EQ(RangeStepForSpan(499.0f), 1000.0f);
    EXPECT_EQ(RangeStepForSpan(500.0f), 5000.0f);
    EXPECT_EQ(CalibreIndexCovering(0.0f), 1);
    EXPECT_EQ(CalibreIndexCovering(3e6f), kCalibreSearchLimit);
}

TEST_F(ChannelScaleFixture, InputRangeZeroGainStaysFinite) {
    for (uint16_t& gain : gCalibration.gainWords) gain = 0;
    Zoom(2, 0, 0);
    ComputeChannelDisplayScale(kChannel);
    EXPECT_TRUE(std::isfinite(gCodeScale[kChannel]));
    // 2 V over a gain taken as 1: a zero gain word must not become a divisor.
    EXPECT_FLOAT_EQ(gInputVoltsPerCode[kChannel], 2.0f);
}

// A current factor is divided by the shunt, so a shunt of 0 would give an infinite one. Only
// finiteness is required here, not a particular value.
TEST_F(ChannelScaleFixture, InputRangeZeroShuntStaysFinite) {
    Channel(1, 0, 0);
    gSetup.shunt[kChannel] = 0.0f;
    Zoom(2, 0, 0);
    ComputeChannelDisplayScale(kChannel);
    EXPECT_TRUE(std::isfinite(gCodeScale[kChannel]));
    EXPECT_TRUE(std::isfinite(gInputVoltsPerCode[kChannel]));
}

// ---- Raw conversions

struct CheckedCase {
    // A float, so that codes outside sixteen bits, such as -3 and 70000, can be tried too.
    float raw;
    bool invalid;
    float physical;
};

class ChannelScaleRawToPhysical : public ChannelScaleFixture, public ::testing::WithParamInterface<CheckedCase> {};

// The bounds are written directly, because this conversion maps the 16-bit display scale and needs
// neither a calibre nor the calibration.
TEST_P(ChannelScaleRawToPhysical, InsideTheScaleOrTheInvalidMarker) {
    gScaleBottom[kChannel] = -10.0f;
    gScaleTop[kChannel] = 10.0f;
    const float value = RawToPhysicalChecked(GetParam().raw, kChannel);
    EXPECT_EQ(IsInvalidMarker(value), GetParam().invalid);
    // For an invalid code the table's physical value is only a filler. The unchecked RawToPhysical
    // is compared just where both must agree.
    if (!GetParam().invalid) {
        EXPECT_NEAR(value, GetParam().physical, 1e-5f);
        EXPECT_NEAR(RawToPhysical(GetParam().raw, kChannel), GetParam().physical, 1e-5f);
    }
}

// The value is bottom + raw * span / 65536, so 16384 gives -10 + 5 = -5. Both end codes, 0 and
// 65535, count as invalid, as does anything beyond them; 1 and 65534 are the first and last valid
// codes.
INSTANTIATE_TEST_SUITE_P(Ends, ChannelScaleRawToPhysical,
                         ::testing::Values(CheckedCase{0, true, 0}, CheckedCase{-3, true, 0},
                                           CheckedCase{65535, true, 0}, CheckedCase{70000, true, 0},
                                           CheckedCase{1, false, -10.0f + 20.0f / 65536.0f},
                                           CheckedCase{65534, false, 10.0f - 40.0f / 65536.0f},
                                           CheckedCase{32768, false, 0.0f}, CheckedCase{16384, false, -5.0f}));

struct Raw16Case {
    // The acquisition code that goes in; display is its place on the 16-bit screen scale.
    uint16_t raw;
    uint16_t display;
};

// A ±10 V channel: 20 V calibre, 0.4 mV per count, zero at 32768.
class ChannelScaleToRaw16 : public ChannelScaleFixture, public ::testing::WithParamInterface<Raw16Case> {
protected:
    void SetUp() override {
        // The base must run first: it fills the offsets with 100, which the next line then clears,
        // and it saves the calibration before that change.
        ChannelScaleFixture::SetUp();
        for (int16_t& offset : gCalibration.offsetWords) offset = 0;
        Zoom(20, 0, 0);
        // Has to follow the offsets and the zoom, since the factors are computed from both.
        ComputeChannelDisplayScale(kChannel);
    }
};

TEST_P(ChannelScaleToRaw16, ClampsIntoTheSixteenBitScale) {
    // Inside the scale the last count depends on float rounding.
    const int display = GetParam().display;
    // The two ends are clamped values and must be exact.
    const int slack = display == 0 || display == 65535 ? 0 : 1;
    EXPECT_NEAR(ToRaw16(kChannel, GetParam().raw), display, slack);
    // With a last argument of 0 the current factors are used, so the result must agree with
    // ToRaw16.
    EXPECT_NEAR(RescaleRawValue(kChannel, GetParam().raw, 0), display, slack);
}

// 12500 counts below zero are -5 V, a quarter of the way up the scale: 16384. 25000 counts above
// are 10 V, which would be 65536 and is clamped to 65535. One count less gives about 65534.7,
// expected as 65534.
INSTANTIATE_TEST_SUITE_P(Ends, ChannelScaleToRaw16,
                         ::testing::Values(Raw16Case{0, 0}, Raw16Case{65535, 65535}, Raw16Case{32768, 32768},
                                           Raw16Case{32768 - 12500, 16384}, Raw16Case{32768 + 25000, 65535},
                                           Raw16Case{32768 + 24999, 65534}, Raw16Case{32768 - 25000, 0}));

// 5 V / 0.4 mV is 12500 counts. At -20 V and 20 V the 50000 counts leave the sixteen bits on
// either side and are clamped, and a NaN gives 0.
TEST_F(ChannelScaleToRaw16, PhysicalToRawClampsToTheHardwareRange) {
    EXPECT_EQ(PhysicalToRaw(kChannel, 0.0f), 32768);
    EXPECT_NEAR(PhysicalToRaw(kChannel, 5.0f), 32768 + 12500, 1);
    EXPECT_EQ(PhysicalToRaw(kChannel, -20.0f), 0);
    EXPECT_EQ(PhysicalToRaw(kChannel, 20.0f), 65535);
    EXPECT_EQ(PhysicalToRaw(kChannel, NAN), 0);
}

TEST_F(ChannelScaleToRaw16, ScaledChannelsPassThroughTheirLaw) {
    // The law is set without recomputing the scale, so the bounds stay -10..10, now in displayed
    // units, and a count is still 0.4 mV.
    gSetup.function[kChannel] = 2;
    Coefficients(2.0f, 1.0f, 0.0f, 0.0f);
    // 2.5 V measured shows as 6: 16 of the 20 units above the bottom.
    EXPECT_NEAR(AcqRawToDisplay(kChannel, 32768.0f + 6250.0f), 16.0f * 65536.0f / 20.0f, 0.05f);
    // The way back: (6 - 1) / 2 = 2.5 V, which is 6250 counts.
    EXPECT_NEAR(PhysicalToRaw(kChannel, 6.0f), 32768 + 6250, 1);
}

TEST_F(ChannelScaleToRaw16, RecordingCopiesKeepTheFactorsOfTheStart) {
    ResetChannelScaleCopies();
    // Changes only the current factor, after the copies were taken. With 0.8 mV per count the same
    // code is -10 V, so argument 0 gives the bottom, while argument 1 still gives -5 V at 16384.
    gCodeScale[kChannel] *= 2.0f;
    EXPECT_NEAR(RescaleRawValue(kChannel, 32768 - 12500, 1), 16384, 1);
    EXPECT_EQ(RescaleRawValue(kChannel, 32768 - 12500, 0), 0);
}

// The slow pass converts the whole frame at once: each channel must come out
// as its own conversion would give it, whatever its scale, law or code.
TEST_F(ChannelScaleFixture, AWholeFrameConvertsEachChannelAsItsOwnConversion) {
    constexpr int kChannels = 204;
    struct Scale {
        float bottom, top, codeScale, codeOffset;
        uint8_t law;
    };
    const Scale scales[] = {
        {-10.0f, 10.0f, 20.0f / 65536.0f, 32768.0f, 0},   // plain ±10 V
        {0.0f, 1.0f, 1e-5f, 100.0f, 0},                     // codes far past the top clamp
        {-1e-3f, 1e-3f, 3e-8f, 32768.0f, 0},
        {3.0f, 3.0f, 1.0f, 0.0f, 0},                        // empty range
        {0.0f, INFINITY, 1.0f, 0.0f, 0},                    // no finite span
        {-5.0f, 5.0f, NAN, 0.0f, 0},                        // a scale that is not a number
        {-10.0f, 10.0f, 20.0f / 65536.0f, 32768.0f, 2},   // aX + b
        {-100.0f, 100.0f, 1e-3f, 30000.0f, 3},
        {5.0f, -5.0f, 1e-4f, 32768.0f, 0},                 // reversed range
    };
    // The fixture does not restore these four arrays, and this test overwrites them for 204
    // channels, so it keeps its own copies.
    float bottom[244], top[244], codeScale[244], codeOffset[244];
    std::memcpy(bottom, gScaleBottom, sizeof bottom);
    std::memcpy(top, gScaleTop, sizeof top);
    std::memcpy(codeScale, gCodeScale, sizeof codeScale);
    std::memcpy(codeOffset, gCodeOffset, sizeof codeOffset);
    uint16_t raw[kChannels];
    for (int c = 0; c < kChannels; ++c) {
        // Nine scales over 204 channels: each is used by at least 22 channels, with different
        // codes.
        const Scale& scale = scales[c % std::size(scales)];
        gScaleBottom[c] = scale.bottom;
        gScaleTop[c] = scale.top;
        gCodeScale[c] = scale.codeScale;
        gCodeOffset[c] = scale.codeOffset;
        gSetup.function[c] = scale.law;
        gSetup.coeffFoncA[c] = 2.0f;
        gSetup.coeffFoncB[c] = 1.0f;
        gSetup.coeffFoncC[c] = 0.5f;
        gSetup.coeffFoncD[c] = 0.25f;
        // Spreads the codes over the sixteen bits without repeating one, because 7919 is odd. The
        // largest product, 203 * 7919, fits an int.
        raw[c] = static_cast<uint16_t>(c * 7919 % 65536);
    }
    // Channels 0 and 9 both have the first scale, plain ±10 V, so the two extreme codes are tried
    // on an ordinary channel.
    raw[0] = 0;
    raw[9] = 65535;
    uint16_t out[kChannels];
    ToRaw16Channels(raw, out, kChannels);
    int inside = 0;
    for (int c = 0; c < kChannels; ++c) {
        // Equality without slack: the frame conversion must round and clamp exactly as the single
        // one does. EXPECT lets the test go on to the restore at its end.
        EXPECT_EQ(out[c], ToRaw16(c, raw[c])) << "channel " << c << " code " << raw[c];
        // Agreement on clamped ends alone would prove little, so the results strictly inside are
        // counted; more than 51 of the 204 are required.
        if (out[c] != 0 && out[c] != 65535) ++inside;
    }
    EXPECT_GT(inside, kChannels / 4) << "the cases reach inside the scale, not only its ends";
    std::memcpy(gScaleBottom, bottom, sizeof bottom);
    std::memcpy(gScaleTop, top, sizeof top);
    std::memcpy(gCodeScale, codeScale, sizeof codeScale);
    std::memcpy(gCodeOffset, codeOffset, sizeof codeOffset);
}

TEST_F(ChannelScaleFixture, ChannelScaleEmptyRangeMapsToZero) {
    // Top equal to bottom leaves no span to divide by; the display code must then be 0, whatever
    // the raw code.
    gScaleBottom[kChannel] = gScaleTop[kChannel] = 3.0f;
    gCodeScale[kChannel] = 1.0f;
    gCodeOffset[kChannel] = 0.0f;
    EXPECT_EQ(ToRaw16(kChannel, 40000), 0);
    // A code scale of 0 cannot be divided by either: every physical value then falls on the zero
    // code, here 1234.
    gCodeScale[kChannel] = 0.0f;
    gCodeOffset[kChannel] = 1234.0f;
    EXPECT_EQ(PhysicalToRaw(kChannel, 5.0f), 1234);
}

TEST_F(ChannelScaleFixture, ChannelScaleApplyRecomputesInputsAndFunctionChannels) {
    Zoom(2, 0, 0);
    // Index 0 is no usable calibre, so finding 11 afterwards proves that the call selected the
    // range again.
    gRangeIndex[kChannel] = 0;
    ApplyChannelScale(kChannel, 0);
    EXPECT_EQ(gRangeIndex[kChannel], 11);
    EXPECT_FLOAT_EQ(gScaleTop[kChannel], 1.0f);

    // For a function channel only the display bounds are checked: position 0 at the bottom of the
    // screen gives 0..100.
    constexpr int kFunction = 220;
    gSetup.range[kFunction] = 100.0f;
    gSetup.zeroPosition[kFunction] = 0.0f;
    gSetup.positionEcran[kFunction] = -100;
    ApplyChannelScale(kFunction, 0);
    EXPECT_FLOAT_EQ(gScaleBottom[kFunction], 0.0f);
    EXPECT_FLOAT_EQ(gScaleTop[kFunction], 100.0f);
}

TEST_F(ChannelScaleFixture, ChannelScaleActiveChannelIsRecomputed) {
    const uint8_t saved = gActiveChannel;
    gActiveChannel = kChannel;
    Zoom(0.4f, 0, 0);
    ApplyActiveChannelScale();
    // The fixture does not save the active channel, so it is put back here, before the checks.
    gActiveChannel = saved;
    EXPECT_EQ(gRangeIndex[kChannel], 9);  // 0.5 covers the span 0.4
    EXPECT_FLOAT_EQ(gScaleBottom[kChannel], -0.2f);
}

struct LimitsCase {
    uint8_t type;
    ZoomLimits limits;
};

class ChannelScaleTypeLimits : public ::testing::TestWithParam<LimitsCase> {};

TEST_P(ChannelScaleTypeLimits, SpanAndPositionLimits) {
    // Depends on the type alone; sub-kind and law do not enter, so no setup is needed.
    const ZoomLimits limits = ZoomLimitsForType(GetParam().type);
    EXPECT_EQ(limits.minSpan, GetParam().limits.minSpan);
    EXPECT_EQ(limits.maxSpan, GetParam().limits.maxSpan);
    EXPECT_EQ(limits.minPosition, GetParam().limits.minPosition);
    EXPECT_EQ(limits.maxPosition, GetParam().limits.maxPosition);
}

// Equal limits fix a value: type 5 can only have span 10 at position 10, and type 6 only position
// 0. Type 10 has the wide limits whose upper ends the function channel test also meets.
INSTANTIATE_TEST_SUITE_P(
    Types, ChannelScaleTypeLimits,
    ::testing::Values(LimitsCase{0, {0.001f, 200, -100, 100}}, LimitsCase{1, {0.001f, 200, -100, 100}},
                      LimitsCase{2, {5, 5000, -2000, 5000}}, LimitsCase{3, {5, 5000, -2000, 5000}},
                      LimitsCase{4, {10, 200000, 0, 200000}}, LimitsCase{5, {10, 10, 10, 10}},
                      LimitsCase{6, {1000, 1e7f, 0, 0}}, LimitsCase{7, {5, 5000, -2000, 5000}},
                      LimitsCase{8, {100, 10000, 0, 10000}}, LimitsCase{9, {20, 100, 0, 20}},
                      LimitsCase{10, {1e-9f, 1e12f, -1e12f, 1e12f}}));

}  // namespace

// A thermocouple's calibre covers twice the EMF of its top bound plus the
// 40 °C of headroom, and the calibre below it does not.
TEST_F(ChannelScaleFixture, InputRangeThermocoupleCalibreCoversItsEmf) {
    for (int type : {0, 1, 3}) {  // J, K, S
        Channel(3, 0, 0);
        gSetup.thermocouple[kChannel] = static_cast<uint8_t>(type);
        Zoom(100, 0, -100);  // 0 .. 100 °C
        ComputeChannelDisplayScale(kChannel);
        // 100 °C at the top plus 40 gives 140 °C. It is doubled because a calibre is symmetric
        // about zero.
        const float span = 2.0f * EmfOfTemperature(140.0f, type);
        const int index = gRangeIndex[kChannel];
        EXPECT_GE(CalibreValue(index), 0.9999f * span) << "type " << type;
        // Together with the check above, this proves that the smallest sufficient calibre was
        // chosen. The factor 0.9999 allows a calibre to fall short by a hundredth of a percent.
        EXPECT_LT(CalibreValue(index - 1), 0.9999f * span) << "type " << type;
    }
}
