/*
 * Builds the unit half of a value text: a prefix letter or exponent mark, then a built-in unit or
 * the user's own text, added to what the caller's buffer already holds. The setup record decides
 * the unit through the channel's type, sub-kind, temperature unit and scaling function.
 * AppendPrefixAndUnit joins the pieces and is the one place here that obeys the two suppress
 * flags. The appends end in AppendBounded, so the buffer must already hold a terminated text and
 * have kValueTextSize bytes.
 */
#include "core/unit_texts.h"

#include <cstring>

#include "core/channel_print_format.h"
#include "core/setup_record.h"

uint8_t gSuppressUnit = 0;
uint8_t gSuppressUnitSymbol = 0;

namespace {

constexpr uint8_t kNoType = 255;  // function channels and numbers outside 0..243

// Built-in units by channel type; the temperature types are built from the
// channel's temperature unit and the voltage type from its sub-kind.
const char* const kUnitByType[] = {
    "V",        // 0 voltage
    "A",        // 1 current
    nullptr,    // 2 resistance thermometer
    nullptr,    // 3 thermocouple
    "Hz",       // 4 frequency
    "\xB5S",    // 5 conductance
    " ",        // 6 counter
    nullptr,    // 7 resistance thermometer, high range
    "ohm",      // 8 resistance
    "%",        // 9 calculated ratio
};
constexpr int kTypeCount = sizeof(kUnitByType) / sizeof(kUnitByType[0]);

// Voltage units by sub-kind: direct, RMS, derivative, integral.
const char* const kVoltageUnitBySubKind[] = {"V", "V", "V/s", "Vs"};

const char kTemperatureLetters[] = "CFK";

// Runs parallel to kUnitByType: a type added there needs its kind here, or it reads as 0,
// kQuantityOther.
const uint8_t kQuantityByType[kTypeCount] = {
    kQuantityOther,       kQuantityOther,        kQuantityTemperature, kQuantityTemperature,
    kQuantityFrequency,   kQuantityConductance,  kQuantityCounter,     kQuantityTemperature,
    kQuantityResistance,  kQuantityOther,
};

uint8_t ChannelTypeOf(int channel) {
    if (channel < 0 || channel >= kAnalogChannelSlots) return kNoType;
    return gSetup.ChannelType[channel];
}

// Drops what does not fit: with 28 characters in the 30-byte buffer, one more is copied and the
// last byte stays for the terminator.
void AppendBounded(char* text, const char* addition) {
    const size_t length = strnlen(text, kValueTextSize - 1);
    size_t room = kValueTextSize - 1 - length;
    char* end = text + length;
    while (room > 0 && *addition != 0) {
        *end++ = *addition++;
        --room;
    }
    *end = 0;
}

void AppendTemperatureUnit(char* text, int channel) {
    char unit[3] = {'\xB0', 0, 0};
    const uint8_t letter = gSetup.temperatureUnit[channel];
    // A setting past the three letters leaves the degree sign alone.
    if (letter < sizeof(kTemperatureLetters) - 1) unit[1] = kTemperatureLetters[letter];
    AppendBounded(text, unit);
}

}  // namespace

void AppendChannelUnitSymbol(int channel, char* text) {
    const uint8_t type = ChannelTypeOf(channel);
    // Also catches kNoType, so the arrays of gSetup below are read for valid input channels only.
    if (type >= kTypeCount) return;
    if (kUnitByType[type] == nullptr) {
        AppendTemperatureUnit(text, channel);
        return;
    }
    const uint8_t subKind = gSetup.SubKind[channel];
    // A voltage sub-kind past the table falls through to the plain "V" of type 0.
    if (type == 0 && subKind < sizeof(kVoltageUnitBySubKind) / sizeof(kVoltageUnitBySubKind[0])) {
        AppendBounded(text, kVoltageUnitBySubKind[subKind]);
        return;
    }
    AppendBounded(text, kUnitByType[type]);
}

void CopyChannelUnitText(char* destination, int channel) {
    destination[0] = 0;
    if (channel < 0 || channel >= kChannelSlots) return;
    constexpr size_t kUnitChars = kUnitTextLength - 1;
    // A text that fills all its characters may have no terminator, so the search for its end is
    // bounded.
    size_t length = strnlen(gSetup.UnitText[channel], kUnitChars);
    memcpy(destination, gSetup.UnitText[channel], length);
    while (length > 0 && destination[length - 1] == ' ') --length;
    destination[length] = 0;
}

void AppendChannelUnit(char* text, int channel) {
    if (channel < kAnalogChannelSlots) {
        AppendChannelUnitSymbol(channel, text);
        return;
    }
    char unit[kUnitTextLength];
    CopyChannelUnitText(unit, channel);
    AppendBounded(text, unit);
}

void AppendUnitPrefix(char* text, int exponent) {
    if (exponent < -4 || exponent > 4) return;
    // Exponent -1 picks index 3, "m"; exponent 0 picks the blank, which then separates number and
    // unit.
    const char prefix[2] = {kUnitPrefixes[exponent + 4], 0};
    AppendBounded(text, prefix);
}

void AppendExponentMark(char* text, int exponent) {
    // 3 x |exponent| written as its units digit, led by a 1 from ten on.
    const int power = 3 * (exponent < 0 ? -exponent : exponent);
    char mark[5] = {'E', exponent > 0 ? '+' : '-', 0, 0, 0};
    // The fixed "1" holds up to exponent 6, which gives 18; exponent -4 gives "E-12".
    if (power >= 10) {
        mark[2] = '1';
        mark[3] = static_cast<char>('0' + power % 10);
    } else {
        mark[2] = static_cast<char>('0' + power);
    }
    AppendBounded(text, mark);
}

void AppendPrefixAndUnit(char* text, int channel, int exponent) {
    if (gSuppressUnit == 1) return;
    const bool exponentForm = channel >= 0 && channel < kChannelSlots &&
                              gNumberFormat[channel] == kNumberFormatExponent;
    // Exponent 0 takes the prefix path even in exponent form, so the text gets a blank and not
    // "E-0".
    if (exponentForm && exponent != 0) {
        AppendExponentMark(text, exponent);
    } else {
        AppendUnitPrefix(text, exponent);
    }
    if (gSuppressUnitSymbol == 1) return;
    const bool builtIn = channel >= 0 && channel < kAnalogChannelSlots && gSetup.function[channel] == 0;
    if (builtIn) {
        AppendChannelUnitSymbol(channel, text);
        return;
    }
    char unit[kUnitTextLength];
    CopyChannelUnitText(unit, channel);
    AppendBounded(text, unit);
}

uint8_t GetChannelQuantityKind(int channel) {
    const uint8_t type = ChannelTypeOf(channel);
    return type < kTypeCount ? kQuantityByType[type] : static_cast<uint8_t>(kQuantityOther);
}
