// Value and unit texts: tables of (value, channel setting, expected text).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/channel_print_format.h"
#include "core/channel_scale.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/value_format.h"

namespace {

// Channels of the fixture.
enum : int {
    kVolts = 0,          // -10..10 V, 2 decimals
    kMilliVoltsExp = 1,  // -0.2..0.2 V in exponent form, milli, 1 decimal
    // The three temperature channels differ in their temperatureUnit: 0 prints degrees C, 1
    // degrees F and 2 degrees K.
    kThermoC = 2,
    kPt100F = 3,
    kPtHighK = 4,
    kConductance = 5,
    kCounter = 6,
    kOhms = 7,
    kHertz = 8,
    kAmps = 9,
    kRatio = 10,
    // Type 0 like kVolts; the SubKind makes the unit: 2 gives "V/s" and 3 gives "Vs".
    kVoltsPerSecond = 11,
    kVoltSeconds = 12,
    kBar = 13,           // a scaled voltage, unit "bar"
    kBarPlain = 14,      // the same printed plain
    kNoType = 15,        // type 10: no built-in unit
    kWholeVolts = 16,    // 0..5000 V, no decimals
    kFineVolts = 17,     // 0..2 V, 3 decimals
    kFunction = 210,     // a function channel, unit "kW"
};

// Copies exactly six bytes, so the text must be padded with blanks to that length. The seventh
// stored byte stays zero from the clearing in SetUp.
void SetUnit(int channel, const char* six) { memcpy(gSetup.UnitText[channel], six, 6); }

// The exponent counts steps of a thousand, so -1 is milli. Format 0 prints prefix letters, 2 an
// exponent mark such as E-3, and 3 a plain number. These arrays lie outside gSetup, so clearing
// gSetup does not reset them.
void SetRange(int channel, float bottom, float top, int exponent, int decimals, int format) {
    gScaleBottom[channel] = bottom;
    gScaleTop[channel] = top;
    gScaleExponent[channel] = static_cast<int8_t>(exponent);
    gScaleDecimals[channel] = static_cast<uint8_t>(decimals);
    gNumberFormat[channel] = static_cast<uint8_t>(format);
}

class FormatFixture : public ::testing::Test {
protected:
    // The formatters read their settings from globals, so each test starts by setting them all
    // again; a test may change a flag without putting it back. The active channel 0 is kVolts,
    // which is why tests that do not choose a channel print volts.
    void SetUp() override {
        memset(&gSetup, 0, sizeof(gSetup));
        gSavedState.Language = 1;
        gSuppressUnit = 0;
        gSuppressUnitSymbol = 0;
        gExtraDecimal = 1;
        gActiveChannel = 0;
        const struct {
            int channel;
            uint8_t type, subKind, temperatureUnit, law;
        } kChannels[] = {
            {kVolts, 0, 0, 0, 0},        {kMilliVoltsExp, 0, 0, 0, 0}, {kThermoC, 3, 0, 0, 0},
            {kPt100F, 2, 0, 1, 0},       {kPtHighK, 7, 0, 2, 0},       {kConductance, 5, 0, 0, 0},
            {kCounter, 6, 0, 0, 0},      {kOhms, 8, 0, 0, 0},          {kHertz, 4, 0, 0, 0},
            {kAmps, 1, 0, 0, 0},         {kRatio, 9, 0, 0, 0},         {kVoltsPerSecond, 0, 2, 0, 0},
            {kVoltSeconds, 0, 3, 0, 0},  {kBar, 0, 0, 0, 2},           {kBarPlain, 0, 0, 0, 2},
            {kNoType, 10, 0, 0, 0},      {kWholeVolts, 0, 0, 0, 0},    {kFineVolts, 0, 0, 0, 0},
        };
        for (const auto& c : kChannels) {
            gSetup.ChannelType[c.channel] = c.type;
            gSetup.SubKind[c.channel] = c.subKind;
            gSetup.temperatureUnit[c.channel] = c.temperatureUnit;
            gSetup.function[c.channel] = c.law;
        }
        // Every slot is cleared first and the few real ranges are set afterwards; the other way
        // round they would be wiped.
        for (int c = 0; c < kChannelSlots; ++c) SetRange(c, 0, 0, 0, 0, 0);
        SetRange(kVolts, -10, 10, 0, 2, 0);
        SetRange(kMilliVoltsExp, -0.2f, 0.2f, -1, 1, 2);
        SetRange(kCounter, 0, 100000, 0, 0, 3);
        SetRange(kBarPlain, 0, 0, 0, 0, 3);
        SetRange(kWholeVolts, 0, 5000, 0, 0, 0);
        SetRange(kFineVolts, 0, 2, 0, 3, 0);
        SetUnit(kBar, "bar   ");
        SetUnit(kBarPlain, "bar   ");
        SetUnit(kFunction, "kW    ");
    }
};

// For the engineering text, style 0 uses prefix and built-in unit, style 1 the channel's own
// number format and unit, and style 2 an exponent mark without a unit.
struct ValueCase {
    int channel;
    float value;
    int style;
    const char* expected;
};

using FormatEngineering = FormatFixture;

TEST_F(FormatEngineering, PrefixesSignAndUnits) {
    const ValueCase kCases[] = {
        {kVolts, 1234.0f, 0, " 1.234kV"},
        {kVolts, -1234.0f, 0, "-1.234kV"},
        {kVolts, 0.0012f, 0, " 1.200mV"},
        {kVolts, 1.5e-6f, 0, " 1.500\xB5V"},
        {kVolts, 2.5e-9f, 0, " 2.500nV"},
        {kVolts, 4.7e-12f, 0, " 4.700pV"},
        {kVolts, 3.3e6f, 0, " 3.300MV"},
        {kVolts, 4.2e9f, 0, " 4.200GV"},
        {kVolts, 5.6e12f, 0, " 5.600TV"},
        {kVolts, 12345.0f, 0, " 12.34kV"},      // four significant digits, cut not rounded
        {kVolts, 0.5f, 0, " 500.0mV"},
        {kVolts, 7e15f, 0, " 7.000V"},          // exponent 5: no prefix letter
        {kVolts, 2e-15f, 0, " 2.000V"},         // exponent -5: no prefix letter
        {kAmps, 0.002f, 0, " 2.000mA"},
        {kHertz, 50000.0f, 0, " 50.00kHz"},
        {kOhms, 1500.0f, 0, " 1.500kohm"},
        {kRatio, 50.0f, 0, " 50.00 %"},
        {kCounter, 1234.0f, 0, " 1.234k "},
        {kVoltsPerSecond, 2.0f, 0, " 2.000 V/s"},
        {kVoltSeconds, 2.0f, 0, " 2.000 Vs"},
        {kNoType, 2.0f, 0, " 2.000 "},
        {kFunction, 2.0f, 0, " 2.000 "},        // style 0 shows only built-in units
    };
    char text[kValueTextSize];
    for (const ValueCase& c : kCases) {
        // FormatValueEngineering has no channel parameter; it takes the channel from this global,
        // so it must be set before the call.
        gActiveChannel = static_cast<uint8_t>(c.channel);
        FormatValueEngineering(text, c.value, c.style);
        EXPECT_EQ(std::string(text), c.expected) << "channel " << c.channel << " value " << c.value;
    }
}

// 0.9996 is scaled up to 999.6 milli, which rounds to 1000 as a whole number, so the text moves on
// to 1.000 V. 0.9994 gives 999.4, rounds to 999 and stays in milli. 999.6 V needed no scaling up
// and keeps its power.
TEST_F(FormatEngineering, RoundsUpToTheNextPowerOnlyAfterScalingUp) {
    const ValueCase kCases[] = {
        {kVolts, 0.9996f, 0, " 1.000 V"},       // 999.6 m rounds to 1000 m
        {kVolts, 0.0009996f, 0, " 1.000mV"},
        {kVolts, 0.9994f, 0, " 999.4mV"},
        {kVolts, 999.6f, 0, " 999.6 V"},        // no scaling up: stays as printed
        {kVolts, 0.0f, 0, " 0.000 V"},
        {kVolts, 0.0f, 1, " 0.000 V"},
        {kVolts, 0.0f, 2, " 0.000"},            // no exponent mark for 0
    };
    char text[kValueTextSize];
    for (const ValueCase& c : kCases) {
        FormatValueEngineering(text, c.value, c.style);
        EXPECT_EQ(std::string(text), c.expected) << "value " << c.value << " style " << c.style;
    }
}

// Temperatures and conductances are not scaled by thousands in styles 0 and 1; they lose decimals
// as they grow. 150.26 prints as 150.3 and 1234.6 as 1235.
TEST_F(FormatEngineering, TemperaturesConductancesAndExponentStyle) {
    const ValueCase kCases[] = {
        {kThermoC, 1500.25f, 0, " 1500  \xB0" "C"},   // fifth column blank above 1000
        {kThermoC, 23.5f, 0, " 23.50 \xB0" "C"},
        {kPt100F, 23.5f, 1, " 23.50 \xB0" "F"},
        {kPtHighK, 300.0f, 0, " 300.0 \xB0K"},
        {kThermoC, 1500.25f, 2, " 1.500E+3"},         // style 2 always scales
        {kConductance, 12.5f, 0, " 12.50 \xB5S"},
        {kConductance, 1234.6f, 0, " 1235 \xB5S"},
        {kConductance, 150.26f, 0, " 150.3 \xB5S"},
        {kConductance, 5.0f, 0, " 5.000 \xB5S"},
        {kVolts, 0.0012f, 2, " 1.200E-3"},
        {kVolts, 1234.0f, 2, " 1.234E+3"},
        {kVolts, 4.7e-12f, 2, " 4.700E-12"},
        {kVolts, 1.5f, 2, " 1.500"},
    };
    char text[kValueTextSize];
    for (const ValueCase& c : kCases) {
        gActiveChannel = static_cast<uint8_t>(c.channel);
        FormatValueEngineering(text, c.value, c.style);
        EXPECT_EQ(std::string(text), c.expected) << "channel " << c.channel << " value " << c.value;
    }
}

// The channel's number format decides here: kMilliVoltsExp gives an exponent mark, but a blank at
// exponent 0. kBar scales to "kbar" while kBarPlain keeps 1234 as it is. The function channel
// shows its stored unit, which style 0 leaves out.
TEST_F(FormatEngineering, StyleOneUsesTheChannelsFormAndUnit) {
    const ValueCase kCases[] = {
        {kMilliVoltsExp, 0.0012f, 1, " 1.200E-3V"},
        {kMilliVoltsExp, 1234.0f, 1, " 1.234E+3V"},
        {kMilliVoltsExp, 4.7e-12f, 1, " 4.700E-12V"},
        {kMilliVoltsExp, 1.0f, 1, " 1.000 V"},
        {kBar, 1234.0f, 1, " 1.234kbar"},
        {kBarPlain, 1234.0f, 1, " 1234 bar"},
        {kBarPlain, 12.5f, 1, " 12.50 bar"},
        {kFunction, 2.5f, 1, " 2.500 kW"},
        {kThermoC, 1500.25f, 1, " 1500  \xB0" "C"},
    };
    char text[kValueTextSize];
    for (const ValueCase& c : kCases) {
        gActiveChannel = static_cast<uint8_t>(c.channel);
        FormatValueEngineering(text, c.value, c.style);
        EXPECT_EQ(std::string(text), c.expected) << "channel " << c.channel << " value " << c.value;
    }
}

// gSuppressUnit drops prefix and unit together, so 1234 reads as 1.234. gSuppressUnitSymbol drops
// only the unit and keeps the "k". The first flag is cleared before the second is set, so that
// each is tested alone.
TEST_F(FormatEngineering, SuppressionFlags) {
    char text[kValueTextSize];
    gSuppressUnit = 1;
    FormatValueEngineering(text, 1234.0f, 1);
    EXPECT_STREQ(text, " 1.234");
    gSuppressUnit = 0;
    gSuppressUnitSymbol = 1;
    FormatValueEngineering(text, 1234.0f, 1);
    EXPECT_STREQ(text, " 1.234k");
    FormatValueEngineering(text, 1234.0f, 0);   // style 0 appends its unit itself
    EXPECT_STREQ(text, " 1.234kV");
}

// Only the sign column and the length are fixed; the digits after the sign are left open.
TEST_F(FormatEngineering, NotANumberTakesTheMinusColumn) {
    char text[kValueTextSize];
    FormatValueEngineering(text, std::nanf(""), 0);
    EXPECT_EQ(text[0], '-');
    EXPECT_LT(strlen(text), kValueTextSize);
}

// The plain format does not scale, so 3e38 needs 39 digits. The text must be cut to the buffer
// size less the terminator, and the eight extra bytes of 'Z' show any write past the end.
TEST_F(FormatEngineering, HugePlainValuesStayInsideTheBuffer) {
    char text[kValueTextSize + 8];
    memset(text, 'Z', sizeof(text));
    gActiveChannel = kBarPlain;
    FormatValueEngineering(text, 3e38f, 1);
    EXPECT_EQ(strlen(text), kValueTextSize - 1);
    for (size_t i = kValueTextSize; i < sizeof(text); ++i) EXPECT_EQ(text[i], 'Z');
}

using FormatForChannel = FormatFixture;

// Outside the limits the number itself grows or shrinks: 1e13 is 10000 G and 2e-14 is 0.020 p. A
// counter has its fraction cut, not rounded, so -12.9 gives -12. This function takes the channel
// as an argument.
TEST_F(FormatForChannel, KeepsExponentsWithinMinusFourToThree) {
    const ValueCase kCases[] = {
        {kVolts, 1234.0f, 0, " 1.234kV"},
        {kVolts, 1e13f, 0, " 10000GV"},
        {kVolts, 2e-14f, 0, " 0.020pV"},
        {kVolts, 0.9996f, 0, " 999.6mV"},       // no rounding to the next power
        {kVolts, 0.0f, 0, " 0.000 V"},
        {kCounter, 1234.7f, 0, " 1234  "},      // whole count, blank prefix, blank unit
        {kCounter, -12.9f, 1, "-12  "},
        {kThermoC, 1500.25f, 2, " 1500 "},      // the kind counts in every style
        {kConductance, 12.5f, 2, " 12.50"},
        {kBar, 0.0015f, 1, " 1.500mbar"},
    };
    char text[kValueTextSize];
    for (const ValueCase& c : kCases) {
        FormatValueForChannel(text, c.value, c.channel, c.style);
        EXPECT_EQ(std::string(text), c.expected) << "channel " << c.channel << " value " << c.value;
    }
}

using FormatInRange = FormatFixture;

// The styles mean something else here than in ValueCase: 0 pads with blanks, 1 removes ending
// zeros, and 2 pads with zeros.
struct RangeCase {
    int channel;
    float value;
    int style;
    int extraDecimal;
    const char* expected;
};

// The width comes from the range, so texts of one channel line up: with a top of 10, 1.5 gets a
// blank for the missing digit. The sign keeps its own column before that blank, as in "- 2.250".
// The decimals are those of the channel plus gExtraDecimal, so 0.15 V on kMilliVoltsExp gives 150
// with 1 + 1 decimals. With none at all, style 0 still prints the point.
TEST_F(FormatInRange, FixedExponentAndDecimals) {
    const RangeCase kCases[] = {
        {kVolts, 1.5f, 0, 1, "  1.500 V"},
        {kVolts, -2.25f, 0, 1, "- 2.250 V"},
        {kVolts, 9.9996f, 0, 1, " 10.000 V"},       // printf rounds at the boundary
        {kVolts, 1.5f, 0, 0, "  1.50 V"},
        {kVolts, 7.5f, 1, 1, "  7.5 V"},             // trailing zeros removed
        {kWholeVolts, 12.0f, 1, 1, "  12 V"},
        {kVolts, 3.0f, 1, 1, "  3 V"},               // and the decimal point
        {kVolts, 1.5f, 2, 1, " 01.500 V"},
        {kMilliVoltsExp, 0.15f, 0, 1, " 150.00E-3V"},
        {kMilliVoltsExp, -0.05f, 0, 0, "- 50.0E-3V"},
        {kWholeVolts, 1234.0f, 0, 1, " 1234.0 V"},
        {kWholeVolts, 1234.0f, 0, 0, " 1234. V"},
        {kWholeVolts, 12.0f, 2, 0, " 0012 V"},
        {kFineVolts, 1.25f, 0, 1, " 1.2500 V"},
        {kFineVolts, 1.25f, 0, 0, " 1.250 V"},
        {kVolts, 10.0f, 0, 1, " 10.000 V"},          // the top is inside
        {kVolts, -10.0f, 0, 1, "-10.000 V"},         // the bottom too
    };
    char text[kValueTextSize];
    for (const RangeCase& c : kCases) {
        gExtraDecimal = static_cast<uint8_t>(c.extraDecimal);
        FormatValueInRange(text, c.value, c.channel, c.style);
        EXPECT_EQ(std::string(text), c.expected) << "channel " << c.channel << " value " << c.value;
    }
}

// The engineering text must use the channel passed in, not the active one: volts are expected
// while a temperature channel is active, and the active channel must be unchanged afterwards. The
// style does not carry over, since -10.5 in style 2 still gets its unit and no exponent mark.
TEST_F(FormatInRange, OutsideTheRangeTakesTheEngineeringText) {
    char text[kValueTextSize];
    gActiveChannel = kThermoC;
    FormatValueInRange(text, 12.0f, kVolts, 0);
    EXPECT_STREQ(text, " 12.00 V");
    EXPECT_EQ(gActiveChannel, kThermoC);
    FormatValueInRange(text, -10.5f, kVolts, 2);
    EXPECT_STREQ(text, "-10.50 V");
    FormatValueInRange(text, std::nanf(""), kVolts, 0);
    EXPECT_EQ(text[0], '-');
}

// The last argument asks for the unit. It counts only inside the range: 12 V lies above the top
// and shows its unit even with 0.
TEST_F(FormatInRange, UnitOnlyOnRequestWithinTheRange) {
    char text[kValueTextSize];
    FormatValueInRangeNoUnit(text, 1.5f, kVolts, 0, 0);
    EXPECT_STREQ(text, "  1.500");
    FormatValueInRangeNoUnit(text, 1.5f, kVolts, 0, 1);
    EXPECT_STREQ(text, "  1.500 V");
    FormatValueInRangeNoUnit(text, 12.0f, kVolts, 0, 0);
    EXPECT_STREQ(text, " 12.00 V");
}

// The languages are texts only; none of them may turn the decimal point into a comma, neither in
// the range text nor in the engineering text.
TEST_F(FormatInRange, DecimalPointInEveryLanguage) {
    char text[kValueTextSize];
    for (uint8_t language = 0; language <= 5; ++language) {
        gSavedState.Language = language;
        FormatValueInRange(text, 1.5f, kVolts, 0);
        EXPECT_STREQ(text, "  1.500 V") << "language " << int(language);
        gActiveChannel = kVolts;
        FormatValueEngineering(text, 0.0012f, 0);
        EXPECT_STREQ(text, " 1.200mV") << "language " << int(language);
    }
}

using FormatRaw = FormatFixture;

// Raw values spread the range over 65536 steps, so 49152 is three quarters of 20 V above -10 V,
// which is 5 V. The mark is ">" from 65535 up, "<" from 0 down and "=" between. 70000 is held at
// the top value, while -5 is converted as it stands and falls below the bottom.
TEST_F(FormatRaw, LimitsAndMarks) {
    const struct {
        int32_t raw;
        int withUnit, mark;
        const char* expected;
    } kCases[] = {
        {65535, 1, 1, "> 10.000 V"},
        {70000, 1, 1, "> 10.000 V"},
        {0, 1, 1, "<-10.000 V"},
        {-5, 1, 1, "<-10.00 V"},          // below the bottom: engineering text
        {32768, 1, 1, "=  0.000 V"},
        {49152, 1, 1, "=  5.000 V"},
        {1, 1, 1, "=-10.000 V"},         // -9.9997 rounds at the third decimal
        {49152, 1, 0, "  5.000 V"},
        {49152, 0, 1, "=  5.000"},
        {65535, 0, 0, " 10.000"},
    };
    char text[kValueTextSize];
    for (const auto& c : kCases) {
        FormatRawWithLimits(text, kVolts, c.raw, c.withUnit, c.mark);
        EXPECT_EQ(std::string(text), c.expected) << "raw " << c.raw;
    }
}

// Positions add the bottom of the range, spans do not: 16384 as a position is -10 + 5 = -5 V,
// while a span of 3276.8 is 1 V. The form without blanks also closes the gap after the sign but
// keeps the blank before the unit. A span of 65536 is 20 V, above the top of 10, and so takes the
// engineering form.
TEST_F(FormatRaw, RangeTrimmedAndSpanTexts) {
    char text[kValueTextSize];
    FormatRawAsRange(text, kVolts, 16384);
    EXPECT_STREQ(text, "- 5.000 V");
    FormatRawTrimmed(text, kVolts, 49152);
    EXPECT_STREQ(text, "  5 V");
    EXPECT_EQ(gExtraDecimal, 1);                      // restored after the call
    FormatRawTrimmed(text, kVolts, 40960);
    EXPECT_STREQ(text, "  2.5 V");
    FormatRawFloatTrimmed(text, kVolts, 40960.0f);
    EXPECT_STREQ(text, "  2.5 V");
    FormatRawTrimmedNoBlanks(text, kVolts, 40960);
    EXPECT_STREQ(text, "2.5 V");
    FormatRawTrimmedNoBlanks(text, kVolts, 24576);
    EXPECT_STREQ(text, "-2.5 V");
    FormatRawSpan(text, kVolts, 3276.8f);
    EXPECT_STREQ(text, "  1.000 V");
    FormatChannelRawSpan(text, kVolts, 65536.0f);
    EXPECT_STREQ(text, " 20.00 V");                    // a span can pass the top
}

// Only the low 16 bits are shown, so 0x12345 gives 0x2345. The digits are lower case and not
// filled up with zeros.
TEST_F(FormatRaw, HexValue) {
    char text[kValueTextSize];
    FormatHexValue(text, kVolts, 0x1A2B);
    EXPECT_STREQ(text, " 0x1a2b V");
    FormatHexValue(text, kVolts, 0x12345);
    EXPECT_STREQ(text, " 0x2345 V");
    FormatHexValue(text, kFunction, 7);
    EXPECT_STREQ(text, " 0x7 kW");
}

TEST_F(FormatRaw, ChannelOutsideTheTableGivesAnEmptyText) {
    // The text starts as "x" so that a call which left the buffer untouched would fail the first
    // check.
    char text[kValueTextSize] = "x";
    FormatValueInRange(text, 1.0f, 244, 0);
    EXPECT_STREQ(text, "");
    FormatValueForChannel(text, 1.0f, -1, 0);
    EXPECT_STREQ(text, "");
}

using FormatUnits = FormatFixture;

// Each exponent step is a factor of 1000, so -4 is pico or E-12. Past four steps there is no
// prefix letter and not even a blank, while the exponent form goes on with E+15 and E-15.
TEST_F(FormatUnits, PrefixOrExponentMarkForEveryExponent) {
    const struct {
        int exponent;
        const char* prefixed;
        const char* exponentForm;
    } kCases[] = {
        {-4, "pV", "E-12V"}, {-3, "nV", "E-9V"}, {-2, "\xB5V", "E-6V"}, {-1, "mV", "E-3V"},
        {0, " V", " V"},     {1, "kV", "E+3V"},  {2, "MV", "E+6V"},     {3, "GV", "E+9V"},
        {4, "TV", "E+12V"},  {5, "V", "E+15V"},  {-5, "V", "E-15V"},
    };
    for (const auto& c : kCases) {
        char text[kValueTextSize] = "";
        AppendPrefixAndUnit(text, kVolts, c.exponent);
        EXPECT_STREQ(text, c.prefixed) << "exponent " << c.exponent;
        // The function appends, so the text is emptied before the second form is tried.
        text[0] = 0;
        AppendPrefixAndUnit(text, kMilliVoltsExp, c.exponent);
        EXPECT_STREQ(text, c.exponentForm) << "exponent " << c.exponent;
    }
}

// AppendChannelUnit gives the scaled channel kBar its built-in "V"; AppendPrefixAndUnit is what
// picks the stored "bar". The function channel gives its stored unit in both.
TEST_F(FormatUnits, BuiltInAndUserUnits) {
    const struct {
        int channel;
        const char* unit;
    } kCases[] = {
        {kVolts, "V"},           {kVoltsPerSecond, "V/s"}, {kVoltSeconds, "Vs"}, {kAmps, "A"},
        {kThermoC, "\xB0" "C"},  {kPt100F, "\xB0" "F"},    {kPtHighK, "\xB0K"},  {kHertz, "Hz"},
        {kConductance, "\xB5S"}, {kCounter, " "},          {kOhms, "ohm"},       {kRatio, "%"},
        {kNoType, ""},           {kFunction, "kW"},        {kBar, "V"},
    };
    for (const auto& c : kCases) {
        char text[kValueTextSize] = "";
        AppendChannelUnit(text, c.channel);
        EXPECT_STREQ(text, c.unit) << "channel " << c.channel;
    }
    char text[kValueTextSize] = "";
    AppendPrefixAndUnit(text, kBar, 0);                 // a scaled channel shows its own unit
    EXPECT_STREQ(text, " bar");
}

// Ending blanks go, leading ones stay, and a zero byte ends the text early. At most six characters
// are copied, so the Z in the seventh byte is ignored and the result with its terminator just fits
// the seven bytes of unit.
TEST_F(FormatUnits, UserUnitTextIsTrimmedAndBounded) {
    const struct {
        const char* stored;   // seven stored bytes
        const char* copied;
    } kCases[] = {
        {"bar   \0", "bar"}, {"  x   \0", "  x"}, {"abcdefZ", "abcdef"}, {"      \0", ""}, {"mm\0   \0", "mm"},
    };
    for (const auto& c : kCases) {
        memcpy(gSetup.UnitText[kBar], c.stored, kUnitTextLength);
        char unit[kUnitTextLength];
        CopyChannelUnitText(unit, kBar);
        EXPECT_STREQ(unit, c.copied);
    }
}

// The position in the list is the channel type, and one slot is given each type in turn. Kind 2
// covers the three temperature types 2, 3 and 7, and kind 4 is the conductance.
TEST_F(FormatUnits, QuantityKinds) {
    const uint8_t kKindByType[] = {0, 0, 2, 2, 3, 4, 5, 2, 6, 0, 0, 0};
    for (uint8_t type = 0; type < sizeof(kKindByType); ++type) {
        gSetup.ChannelType[kNoType] = type;
        EXPECT_EQ(GetChannelQuantityKind(kNoType), kKindByType[type]) << "type " << int(type);
    }
    EXPECT_EQ(GetChannelQuantityKind(kFunction), 0);
}

// Only the equality has a tolerance: 1e-21 counts as equal to 0 and yet as greater than it, but
// 1e-19 is no longer equal. With a NaN on either side, less and nearly equal answer true and
// greater answers false, contrary to the plain operators, so the two sides cannot be swapped.
TEST(FormatCompare, TolerancesAndNotANumber) {
    const float nan = std::nanf("");
    const struct {
        float a, b;
        bool less, lessOrEqual, greaterOrEqual, greater, nearlyEqual;
    } kCases[] = {
        {1.0f, 2.0f, true, true, false, false, false},
        {2.0f, 1.0f, false, false, true, true, false},
        {1.0f, 1.0f, false, true, true, false, true},
        {1e-21f, 0.0f, false, false, true, true, true},
        {1e-19f, 0.0f, false, false, true, true, false},
        {nan, 1.0f, true, true, false, false, true},
        {1.0f, nan, true, true, false, false, true},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(FloatLess(c.a, c.b), c.less) << c.a << " " << c.b;
        EXPECT_EQ(FloatLessOrEqual(c.a, c.b), c.lessOrEqual) << c.a << " " << c.b;
        EXPECT_EQ(FloatGreaterOrEqual(c.a, c.b), c.greaterOrEqual) << c.a << " " << c.b;
        EXPECT_EQ(FloatGreater(c.a, c.b), c.greater) << c.a << " " << c.b;
        EXPECT_EQ(FloatNearlyEqual(c.a, c.b), c.nearlyEqual) << c.a << " " << c.b;
        uint32_t bitsA;
        uint32_t bitsB;
        // The bit versions take the raw 32 bits of a float. They must agree with the float
        // comparison, and FloatBitsDiffer must be its exact opposite.
        memcpy(&bitsA, &c.a, 4);
        memcpy(&bitsB, &c.b, 4);
        EXPECT_EQ(FloatBitsNearlyEqual(bitsA, bitsB), c.nearlyEqual);
        EXPECT_EQ(FloatBitsDiffer(bitsA, bitsB), !c.nearlyEqual);
    }
}

// The value is rounded to three decimals first and trimmed after that, so 0.0004 becomes 0.000 and
// then "0". Zeros before the point stay, as in 1230, and a negative value that rounds to zero
// keeps its sign.
TEST(FormatThreeDecimalsTrimmed, FixedTextWithoutTheFractionsEndingZeros) {
    const struct {
        double value;
        const char* text;
    } kCases[] = {
        {1.5, "1.5"},       {2.0, "2"},         {0.0, "0"},         {1230.0, "1230"},
        {0.125, "0.125"},   {3.01, "3.01"},     {-2.5, "-2.5"},     {0.0004, "0"},
        {0.0006, "0.001"},  {1e6, "1000000"},   {-0.0001, "-0"},    {12.3456, "12.346"},
    };
    for (const auto& c : kCases) EXPECT_EQ(ThreeDecimalsTrimmed(c.value), c.text) << c.value;
}

// Before trimming, this value takes 314 characters: the sign, 309 digits, the point and three
// zeros. A short fixed buffer would cut digits off.
TEST(FormatThreeDecimalsTrimmed, KeepsEveryDigitOfTheLargestValue) {
    const std::string text = ThreeDecimalsTrimmed(-1.7976931348623157e308);
    EXPECT_EQ(text.size(), 310u);  // the sign and 309 digits
    EXPECT_EQ(text.substr(0, 5), "-1797");
}

}  // namespace
