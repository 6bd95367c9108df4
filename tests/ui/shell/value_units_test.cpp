// Units, prefix parts and scale magnitudes of channels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/setup_record.h"
#include "ui/shell/value_units.h"

namespace {

class ValueUnits : public ::testing::Test {
protected:
    // The formatters read the global set-up, so it is zeroed as a whole: a test then states each
    // field it depends on, and the unit texts start out empty.
    void SetUp() override { std::memset(&gSetup, 0, sizeof gSetup); }
    static std::string Unit(int channel) {
        char out[32];
        FormatChannelUnit(channel, out, sizeof out);
        return out;
    }
    static std::string Exponent(int channel, double x) {
        char out[32];
        FormatExponent(channel, x, out, sizeof out);
        return out;
    }
};

TEST_F(ValueUnits, UnitsOfInputsAndFunctions) {
    // Copies the six characters without a terminator; the field holds zeros after them. The blanks
    // are padding that the formatter has to trim.
    std::memcpy(gSetup.UnitText[3], "bar   ", 6);
    EXPECT_EQ(Unit(3), "V") << "an unscaled voltage input shows its type's unit";
    gSetup.function[3] = 1;
    EXPECT_EQ(Unit(3), "bar") << "a scaled one its user unit, trimmed";
    // Channels 204 and 205 are functions 0 and 1: the function arrays use the index from 0, while
    // UnitText uses the channel number, as the "rpm" entry below shows.
    const int f0 = 204, f1 = 205;
    gSetup.FunctionCopyMode[0] = 1;
    gSetup.FunctionUnitChoice[0] = 0;
    gSetup.func_chX[0] = 3;
    gSetup.FunctionCopyMode[1] = 1;
    gSetup.FunctionUnitChoice[1] = 2;
    gSetup.func_chX[1] = f0;
    // Function 1 takes the unit of its source, function 0, which in turn takes that of channel 3,
    // so the lookup has to follow two steps to reach "bar".
    EXPECT_EQ(Unit(f1), "bar") << "through a function whose source is a function";
    gSetup.FunctionUnitChoice[1] = 1;
    EXPECT_EQ(Unit(f1), "Hz");
    gSetup.FunctionCopyMode[1] = 0;
    std::memcpy(gSetup.UnitText[f1], "rpm", 3);
    EXPECT_EQ(Unit(f1), "rpm");
}

// Format 0 gives a prefix letter, format 1 nothing, format 2 a power of ten in steps of three and
// format 3 the number itself. In format 2, 1500 gives 3 and 0.0015 gives -3, while 15 needs no
// exponent and gives an empty text. The blanks around the plus sign are part of the expected text.
TEST_F(ValueUnits, ExponentPartsByNumberFormat) {
    gSetup.formatISO[0] = 0;
    EXPECT_EQ(Exponent(0, 0.02), "m");
    EXPECT_EQ(Exponent(0, 5), "");
    gSetup.formatISO[0] = 1;
    EXPECT_EQ(Exponent(0, 0.02), "");
    gSetup.formatISO[0] = 2;
    EXPECT_EQ(Exponent(0, 1500), "E + 3.000000");
    EXPECT_EQ(Exponent(0, 0.0015), "E-3.000000");
    EXPECT_EQ(Exponent(0, 15), "");
    gSetup.formatISO[0] = 3;
    EXPECT_EQ(Exponent(0, 2.5), "2.500000");
}

// The scale reaches half the range to each side of the zero position. Range 10 around 0 runs from
// -5 to 5, so 5. Range 4 around -8 runs from -10 to -6, and the farther end gives 10, without its
// sign.
TEST_F(ValueUnits, ScaleMagnitudeIsTheFartherEnd) {
    gSetup.range[1] = 10;
    gSetup.zeroPosition[1] = 0;
    EXPECT_EQ(ScaleMagnitude(1), 5);
    gSetup.range[2] = 4;
    gSetup.zeroPosition[2] = -8;
    EXPECT_EQ(ScaleMagnitude(2), 10);
}

}  // namespace
