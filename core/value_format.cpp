/*
 * Turns channel values into display texts in three ways. FormatScaled picks the power of 1000 from
 * the value itself, FormatInRange takes power and decimals from the channel's display scale and
 * falls back to the first way outside that scale, and the double-based functions further down
 * write the engineering notation of the user interface. The raw-value functions convert to
 * physical units first and then use one of these ways; in power analysis a number may stand for an
 * item instead of a channel. gActiveChannel and gExtraDecimal are shared state that some functions
 * here change for one call and then restore, so concurrent calls would disturb each other.
 */
#include "core/value_format.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "core/channel_print_format.h"
#include "core/channel_scale.h"
#include "core/setup_record.h"
#include "core/string_utils.h"
#include "core/text_conversion.h"
#include "core/value_format_wide.h"
#include "core/setting_actions.h"
#include "power_analysis/epa_item_texts.h"
#include "power_analysis/epa_items.h"

uint8_t gActiveChannel = 0;
uint8_t gExtraDecimal = 1;

namespace {

// How the digits of a value are printed.
enum DigitMode { kDigitsEngineering, kDigitsTemperature, kDigitsPlain, kDigitsCount };

// Digit mode by quantity kind (other, -, temperature, frequency,
// conductance, counter, resistance).
const DigitMode kEngineeringModeByKind[7] = {
    kDigitsEngineering, kDigitsEngineering, kDigitsTemperature, kDigitsEngineering,
    kDigitsPlain,       kDigitsEngineering, kDigitsEngineering,
};
// Differs from the table above for counters alone, which print whole here instead of being scaled.
const DigitMode kChannelModeByKind[7] = {
    kDigitsEngineering, kDigitsEngineering, kDigitsTemperature, kDigitsEngineering,
    kDigitsPlain,       kDigitsCount,       kDigitsEngineering,
};

// The two engineering formatters differ in how far they scale.
struct ScalingRules {
    // Has seven entries, indexed by GetChannelQuantityKind, whose kinds end at 6.
    const DigitMode* modeByKind;
    bool kindForEveryStyle;   // else the kind counts only for styles 0 and 1
    int maxDivisions;
    int maxMultiplications;
    bool roundToNextPower;    // 999.5 and more after scaling up reads 1 of the next power
};

// Six steps either way let the exponent mark run from E-18 to E+18.
const ScalingRules kEngineeringRules = {kEngineeringModeByKind, false, 6, 6, true};
// Three divisions and four multiplications keep the power within -4..3; a value of 5e12 therefore
// stays at 5000 with power 3.
const ScalingRules kChannelRules = {kChannelModeByKind, true, 3, 4, false};

bool IsChannel(int channel) { return channel >= 0 && channel < kChannelSlots; }

// Function channels count as scaled by definition; testing them first means that function is
// looked up for input channels only. The channel must have passed IsChannel.
bool HasScaling(int channel) {
    return channel >= kAnalogChannelSlots || gSetup.function[channel] != 0;
}

// The quantity kind gives the first answer. In style 1 a scaled channel overrides it with its
// number format, because its values are then in the user's unit and no longer in that of the
// sensor type.
DigitMode ChooseMode(const ScalingRules& rules, int channel, int style) {
    DigitMode mode = kDigitsEngineering;
    if (rules.kindForEveryStyle || style != kValueStyleExponent) {
        mode = rules.modeByKind[GetChannelQuantityKind(channel)];
    }
    if (style == kValueStyleTrimmed && HasScaling(channel)) {
        const uint8_t format = gNumberFormat[channel];
        const bool plain = format == kNumberFormatTemperature || format == kNumberFormatPlain;
        mode = plain ? kDigitsPlain : kDigitsEngineering;
    }
    return mode;
}

// Scales the magnitude into 1..999.9 by powers of 1000; returns the power.
int ScaleByThousands(const ScalingRules& rules, float& v) {
    // The power counts thousands, not tens: 1234567 is divided twice to 1.234567 and gives 2.
    int exponent = 0;
    for (int i = 0; i < rules.maxDivisions && v >= 1000.0f; ++i) {
        v /= 1000.0f;
        ++exponent;
    }
    // Written as a negation so that a value that is not a number leaves here too, with power 0.
    // Whatever began at 1 or more also ends here.
    if (!(v < 1.0f)) return exponent;
    // Zero never reaches 1 and uses up all multiplications; FormatScaled puts its power back to 0.
    for (int i = 0; i < rules.maxMultiplications && v < 1.0f; ++i) {
        v *= 1000.0f;
        --exponent;
    }
    // 0.9999 becomes 999.9 with power -1, which rounds to 1000, so it is shown as 1.000 with power
    // 0 rather than as 999.9m.
    if (rules.roundToNextPower && static_cast<int>(v + 0.5) >= 1000) {
        v = 1.0f;
        ++exponent;
    }
    return exponent;
}

// Four significant digits: "%5.3f" cut to five characters.
void PrintFourDigits(char* digits, float v) {
    // Rounding happens at the third decimal, before the cut, so later digits are dropped and not
    // rounded: 12.349 reads "12.34" and 123.456 reads "123.4".
    snprintf(digits, kValueTextSize - 1, "%5.3f", v);
    if (strlen(digits) > 5) digits[5] = 0;
}

// Above 1000 a temperature shows no decimals; the column of the decimal
// point stays, blank.
void PrintTemperature(char* digits, float v) {
    PrintFourDigits(digits, v);
    // 1234.5 arrives as "1234." and leaves as "1234 "; exactly 1000 keeps its point.
    if (v > 1000.0f && strlen(digits) == 5) digits[4] = ' ';
}

void PrintPlain(char* digits, float v) {
    // Decimals shrink as the number grows to hold about four digits: 1234.6 gives "1235", 123.4
    // gives "123.4" and 12.3 gives "12.30". The left-justified padding is trimmed afterwards so
    // that the unit follows the last digit.
    const char* format = v >= 1000.0f ? "%-8.0f" : v >= 100.0f ? "%-5.1f" : v >= 10.0f ? "%-5.2f" : "%-5.3f";
    snprintf(digits, kValueTextSize - 1, format, v);
    TrimTrailingSpaces(digits);
}

// Counters count whole events: the integer part, as "%d" writes it.
void PrintCount(char* digits, float v) {
    // Staying in floating point avoids a conversion to int, which would be undefined for a count
    // beyond its range; 2.9 reads "2".
    snprintf(digits, kValueTextSize - 1, "%.0f", std::trunc(v));
}

void PrintDigits(char* digits, DigitMode mode, float v) {
    switch (mode) {
    case kDigitsTemperature: PrintTemperature(digits, v); return;
    case kDigitsPlain: PrintPlain(digits, v); return;
    case kDigitsCount: PrintCount(digits, v); return;
    default: PrintFourDigits(digits, v); return;
    }
}

// Style 0 always takes the built-in unit, style 1 leaves the choice to AppendPrefixAndUnit, and
// the exponent style adds no unit. The last case tests the unscaled input: 1e-30 is still 1e-12
// after six multiplications, yet it counts as zero and gets no mark.
void AppendStyleSuffix(char* text, int channel, int style, int exponent, float input) {
    if (gSuppressUnit == 1) return;
    if (style == kValueStylePrefix) {
        AppendUnitPrefix(text, exponent);
        AppendChannelUnitSymbol(channel, text);
    } else if (style == kValueStyleTrimmed) {
        AppendPrefixAndUnit(text, channel, exponent);
    } else if (!FloatNearlyEqual(input, 0.0f) && exponent != 0) {
        AppendExponentMark(text, exponent);
    }
}

// Writes the sign into column 0 and the digits from column 1 on, then appends the suffix. Channel
// numbers outside the slots give an empty text, and this check must come before ChooseMode indexes
// the channel tables.
void FormatScaled(const ScalingRules& rules, char* text, float value, int channel, int style) {
    text[0] = 0;
    if (!IsChannel(channel)) return;
    float v = value;
    // A value that is not a number is given a minus sign, so its text does not depend on the sign
    // bit.
    const char sign = (v < 0.0f || std::isnan(v)) ? '-' : ' ';
    v = std::fabs(v);
    const DigitMode mode = ChooseMode(rules, channel, style);
    // Temperature, plain and count digits are printed unscaled, so their power stays 0 and no
    // prefix letter appears.
    int exponent = mode == kDigitsEngineering ? ScaleByThousands(rules, v) : 0;
    PrintDigits(text + 1, mode, v);
    text[0] = sign;
    // Without this a zero would carry the power its futile scaling left behind, such as -6 or -4.
    if (FloatNearlyEqual(v, 0.0f)) exponent = 0;
    AppendStyleSuffix(text, channel, style, exponent, value);
}

// "%#5.2f" (style 2 "%05.2f") with the channel's decimals, and one more
// decimal and column while gExtraDecimal is set.
void BuildRangeFormat(char* format, size_t size, int channel, int style) {
    // At most nine decimals, or ten with the extra one, which keeps the format text well within
    // the caller's 16 bytes. Two decimals with gExtraDecimal set give "%#6.3f", or "%06.3f" in
    // style 2. The "#" keeps the decimal point even when no decimals follow.
    int decimals = gScaleDecimals[channel] > 9 ? 9 : gScaleDecimals[channel];
    int width = decimals == 0 ? 4 : 5;
    if (gExtraDecimal == 1) {
        ++width;
        ++decimals;
    }
    snprintf(format, size, "%%%c%d.%df", style == kValueStyleExponent ? '0' : '#', width, decimals);
}

void RemoveTrailingZeros(char* text) {
    // Without a point the zeros belong to the integer, and trimming would turn 100 into 1. The
    // point goes last because it is the final character only once the zeros are gone: "2.000",
    // "2.", "2".
    if (strchr(text, '.') == nullptr) return;
    TrimTrailingChar(text, '0');
    TrimTrailingChar(text, '.');
}

// Prints with the fixed power and decimals of the display scale, so that values of one channel
// line up. Outside the scale those decimals no longer suit, and the engineering text takes over;
// that text is always in style 1 and ignores withUnit.
void FormatInRange(char* text, float value, int channel, int style, bool withUnit) {
    text[0] = 0;
    if (!IsChannel(channel)) return;
    // The negated comparison also sends a value that is not a number to the engineering text.
    if (value > gScaleTop[channel] || !(value >= gScaleBottom[channel])) {
        // FormatValueEngineering takes its channel from gActiveChannel, so that is lent for the
        // call and put back for the other users.
        const uint8_t active = gActiveChannel;
        gActiveChannel = static_cast<uint8_t>(channel);
        FormatValueEngineering(text, value, kValueStyleTrimmed);
        gActiveChannel = active;
        return;
    }
    text[0] = value < 0.0f ? '-' : ' ';
    // With a scale power of 1, a value of 1500 becomes 1.5 and the suffix adds the "k".
    float scaled = value / std::pow(10.0, 3 * gScaleExponent[channel]);
    char format[16];
    BuildRangeFormat(format, sizeof(format), channel, style);
    snprintf(text + 1, kValueTextSize - 1, format, std::fabs(scaled));
    // Must run before the unit is appended, since it works on the end of the text.
    if (style == kValueStyleTrimmed) RemoveTrailingZeros(text);
    if (withUnit) AppendPrefixAndUnit(text, channel, gScaleExponent[channel]);
}

// Switches the extra decimal off for this one text and restores the caller's setting, which may be
// either value.
void FormatTrimmedValue(char* text, int channel, float raw) {
    text[0] = 0;
    if (!IsChannel(channel)) return;
    const uint8_t extra = gExtraDecimal;
    gExtraDecimal = 0;
    FormatValueInRange(text, RawToPhysical(raw, channel), channel, kValueStyleTrimmed);
    gExtraDecimal = extra;
}

}  // namespace

void FormatValueEngineering(char* text, float value, int style) {
    // The caller must have set gActiveChannel; nothing here checks that it is the channel the
    // value came from.
    FormatScaled(kEngineeringRules, text, value, gActiveChannel, style);
}

void FormatValueForChannel(char* text, float value, int channel, int style) {
    FormatScaled(kChannelRules, text, value, channel, style);
}

void FormatValueInRange(char* text, float value, int channel, int style) {
    FormatInRange(text, value, channel, style, true);
}

void FormatValueInRangeNoUnit(char* text, float value, int channel, int style, int withUnit) {
    FormatInRange(text, value, channel, style, withUnit != 0);
}

void FormatRawAsRange(char* text, int channel, int32_t raw) {
    text[0] = 0;
    if (!IsChannel(channel)) return;
    FormatValueInRange(text, RawToPhysical(raw, channel), channel, kValueStylePrefix);
}

void FormatRawTrimmed(char* text, int channel, uint16_t raw) { FormatTrimmedValue(text, channel, raw); }

void FormatRawFloatTrimmed(char* text, int channel, float raw) { FormatTrimmedValue(text, channel, raw); }

void FormatRawTrimmedNoBlanks(char* text, int channel, uint16_t raw) {
    FormatRawTrimmed(text, channel, raw);
    TrimSpaces(text);
    // The first trim removes the blank sign column of a positive value. A minus sign shields the
    // padding behind it, so "- 1.5" needs this second trim to become "-1.5". The test keeps text +
    // 1 from starting beyond the terminator of an empty text.
    if (text[0] != 0) TrimSpaces(text + 1);
}

void FormatRawSpan(char* text, int channel, float rawSpan) {
    text[0] = 0;
    if (!IsChannel(channel)) return;
    // The whole range is 65536 raw steps: on a scale of -10 to 10, a span of 32768 is 10. The
    // result is still compared with the range itself, so on a scale of 100 to 200 a span of 50
    // lies below the bottom and gets the engineering text.
    const float span = rawSpan * (gScaleTop[channel] - gScaleBottom[channel]) / 65536.0f;
    FormatValueInRange(text, span, channel, kValueStylePrefix);
}

void FormatChannelRawSpan(char* text, int channel, float rawSpan) { FormatRawSpan(text, channel, rawSpan); }

namespace {

// The drawn menu screen of one channel's settings.
constexpr uint8_t kChannelMenuScreen = 4;
// Item windows are ten-thousandths of the item's range.
constexpr float kItemWindowScale = 10000.0f;

// What a number passed to the channel texts stands for.
enum class NumberUse { kChannel, kNoText, kItem };

struct ResolvedNumber {
    NumberUse use;
    int number;   // the channel, or the item
};

// Outside power analysis each number is a channel and is passed on unchecked, since the channel
// formatters test it themselves. In power analysis it indexes gEpaItems: an item that wraps a
// channel resolves to that channel, a logic item has no text, and the rest are formatted as items.
ResolvedNumber ResolveNumber(int number) {
    if (gSetup.AnalysisMode != 1) return {NumberUse::kChannel, number};
    if (number < 0 || number >= kAnalysisItemSlots) return {NumberUse::kNoText, number};
    const uint32_t item = gEpaItems[number];
    switch (EpaItemKind(item)) {
    case kEpaItemLogic: return {NumberUse::kNoText, number};
    case kEpaItemChannel: return {NumberUse::kChannel, EpaItemChannel(item)};
    default: return {NumberUse::kItem, number};
    }
}

// An end of the item's window in physical units.
float ItemWindowEnd(int item, float fraction) {
    // For an item range of 0 to 500, a fraction of 2500 is 125.
    return (gEpaItemTop[item] - gEpaItemBottom[item]) * fraction / kItemWindowScale + gEpaItemBottom[item];
}

void FormatItemValue(char* text, int item, int32_t raw) {
    const float low = ItemWindowEnd(item, gSetup.ItemWindowLow[item]);
    const float high = ItemWindowEnd(item, gSetup.ItemWindowHigh[item]);
    // Raw 0 is the low end of the window and 65536 the high end: with a window from 125 to 375,
    // raw 32768 gives 250.
    const float value = (high - low) * static_cast<float>(raw) / 65536.0f + low;
    FormatEpaValue(text, item, value, kEpaFillBlanks);
    const size_t length = strlen(text);
    // The precision bounds the read of the unit field, and the size passed is what the value has
    // left of the buffer.
    snprintf(text + length, kValueTextSize - length, " %.*s", kEpaItemUnitSize - 1, gEpaItemUnit[item]);
}

void FormatItemSpan(char* text, int item, float rawSpan) {
    const float window = gSetup.ItemWindowHigh[item] - gSetup.ItemWindowLow[item];
    // The bottom offset cancels out in a difference. A window of 5000 on a range of 0 to 500 is
    // 250 wide, so a span of 32768 is 125.
    const float span = rawSpan * window / 65536.0f / kItemWindowScale * (gEpaItemTop[item] - gEpaItemBottom[item]);
    FormatEpaValueWithUnit(text, item, span, kEpaFillBlanks);
}

// The difference is taken over the whole 16-bit scale: samples at the two
// ends of the range are 65535 apart, which a 16-bit difference would wrap.
void FormatChannelDifference(char* text, int channel, uint16_t raw1, uint16_t raw2, int calibrated) {
    text[0] = 0;
    if (!IsChannel(channel)) return;
    const int first = RescaleRawValue(channel, raw1, calibrated);
    const int second = RescaleRawValue(channel, raw2, calibrated);
    // The absolute value makes the order of the two samples irrelevant.
    FormatRawSpan(text, channel, static_cast<float>(std::abs(second - first)));
}

}  // namespace

void FormatChannelRawValue(char* text, int number, int32_t raw) {
    const ResolvedNumber resolved = ResolveNumber(number);
    switch (resolved.use) {
    case NumberUse::kChannel: FormatRawAsRange(text, resolved.number, raw); return;
    case NumberUse::kItem: FormatItemValue(text, resolved.number, raw); return;
    case NumberUse::kNoText: text[0] = 0; return;
    }
}

void FormatChannelRawDelta(char* text, int number, float rawSpan) {
    // On the channel menu screen the number is taken as a channel even while power analysis is on.
    const ResolvedNumber resolved =
        gMenuScreen == kChannelMenuScreen ? ResolvedNumber{NumberUse::kChannel, number} : ResolveNumber(number);
    switch (resolved.use) {
    case NumberUse::kChannel: FormatRawSpan(text, resolved.number, rawSpan); return;
    case NumberUse::kItem: FormatItemSpan(text, resolved.number, rawSpan); return;
    case NumberUse::kNoText: text[0] = 0; return;
    }
}

void FormatCursorDifference(char* text, int number, uint16_t raw1, uint16_t raw2, int calibrated) {
    const ResolvedNumber resolved = ResolveNumber(number);
    switch (resolved.use) {
    case NumberUse::kChannel: FormatChannelDifference(text, resolved.number, raw1, raw2, calibrated); return;
    case NumberUse::kItem: {
        const int item = resolved.number;
        // Both raw values are promoted to int before the subtraction, so a negative difference
        // does not wrap. The item's scale converts raw steps directly, and calibrated has no
        // effect on items.
        const float difference = std::fabs(static_cast<float>(raw2 - raw1) * gEpaItemScale[item]);
        FormatEpaValueWithUnit(text, item, difference, kEpaFillBlanks);
        return;
    }
    case NumberUse::kNoText: text[0] = 0; return;
    }
}

void FormatRawWithLimits(char* text, int channel, int32_t raw, int withUnit, int mark) {
    text[0] = 0;
    if (!IsChannel(channel)) return;
    size_t start = 0;
    if (mark == 1) {
        // Marks the raw value itself: 65535 and above give ">", 0 and below "<".
        text[0] = raw >= 65535 ? '>' : raw <= 0 ? '<' : '=';
        start = 1;
    }
    // The top raw count stands for the top of the range itself.
    const float top = raw >= 65535 ? 65536.0f : static_cast<float>(raw);
    // Formatted separately so that the mark can stand before the sign column; a text that fills
    // the buffer loses its last character to the mark. Counts above the top are held at the top,
    // whereas negative ones pass through and can fall outside the range.
    char value[kValueTextSize];
    FormatValueInRangeNoUnit(value, RawToPhysical(top, channel), channel, kValueStylePrefix, withUnit);
    snprintf(text + start, kValueTextSize - start, "%s", value);
}

void FormatHexValue(char* text, int channel, uint32_t value) {
    // 0x12345 keeps its low half and reads " 0x2345"; power 0 then adds a blank before the unit.
    snprintf(text, kValueTextSize, " 0x%x", static_cast<unsigned>(value & 0xFFFF));
    AppendPrefixAndUnit(text, channel, 0);
}

std::string ThreeDecimalsTrimmed(double value) {
    // Room for the widest double in fixed notation: 309 digits, the sign,
    // the point and three decimals.
    char text[320];
    snprintf(text, sizeof text, "%.3f", value);
    TrimFractionZeros(text);
    return text;
}

bool FloatLess(float a, float b) { return !(a >= b); }
bool FloatLessOrEqual(float a, float b) { return !(a > b); }
bool FloatGreaterOrEqual(float a, float b) { return a >= b; }
bool FloatGreater(float a, float b) { return a > b; }
// The limit is absolute, so for values of everyday size this amounts to exact equality. A
// comparison with something that is not a number gives true, as does one between two equal
// infinities.
bool FloatNearlyEqual(float a, float b) { return !(std::fabs(a - b) >= 1e-20f); }

// Takes the bit patterns of two floats and compares them as numbers, so 0x00000000 and 0x80000000,
// the two zeros, are equal. memcpy reads the bits without breaking the aliasing rules.
bool FloatBitsNearlyEqual(uint32_t a, uint32_t b) {
    float x;
    float y;
    memcpy(&x, &a, sizeof(x));
    memcpy(&y, &b, sizeof(y));
    return FloatNearlyEqual(x, y);
}

bool FloatBitsDiffer(uint32_t a, uint32_t b) { return !FloatBitsNearlyEqual(a, b); }

namespace {

// A mantissa of FormatValueTrimmed, in 16-bit characters and as bytes.
constexpr size_t kMantissaChars = 40;

// Prefix letters reach from nano to giga; beyond them the power is written.
constexpr int kLargestPrefixExponent = 9;

// The mantissa x / 10^exponent as FormatValueTrimmed writes it.
void FormatMantissa(double x, int exponent, char* mantissa) {
    char16_t wide[kMantissaChars];
    // The exponent must be the one from EngineeringExponent that the caller also prints: 0.0015
    // with -3 gives the mantissa 1.5.
    FormatValueTrimmed(x / std::pow(10.0, exponent), wide, kMantissaChars);
    WideToAnsi(wide, mantissa, kMantissaChars);
}

void FormatPrefixForm(double x, char* out, size_t size) {
    char prefix[20];
    // An empty unit leaves the prefix letter alone in the buffer.
    const int exponent = FormatEngineering(x, "", prefix, sizeof(prefix));
    char mantissa[kMantissaChars];
    FormatMantissa(x, exponent, mantissa);
    snprintf(out, size, "%s %s", mantissa, prefix);
}

void FormatExponentForm(double x, char* out, size_t size) {
    const int exponent = EngineeringExponent(x);
    char mantissa[kMantissaChars];
    FormatMantissa(x, exponent, mantissa);
    // A negative exponent brings its own minus sign, so only the positive form spells out a sign,
    // with blanks around it.
    const char* format = exponent == 0 ? "%s" : exponent < 0 ? "%sE%d" : "%sE + %d";
    snprintf(out, size, format, mantissa, exponent);
}

void FormatPlainForm(double x, char* out, size_t size) {
    snprintf(out, size, "%.6lf", x);
}

using NumberFormatter = void (*)(double x, char* out, size_t size);

// By NumberFormat; the temperature format has no text of its own here.
const NumberFormatter kNumberFormatters[] = {FormatPrefixForm, nullptr, FormatExponentForm, FormatPlainForm};

}  // namespace

int EngineeringExponent(double x) {
    // The logarithm has no finite result for these values, and converting it to int would be
    // undefined.
    if (x == 0.0 || !std::isfinite(x)) return 0;
    const double magnitude = std::fabs(x);
    // Integer division rounds toward zero, which below 1 would choose too large a power. The shift
    // by 2 corrects that: 0.05 gives -3.3, k = -3 and exponent -3, hence a mantissa of 50, while
    // 0.5 gives k = -2 and stays at exponent 0.
    const double power = magnitude >= 1.0 ? std::log10(magnitude) : std::log10(magnitude) - 2.0;
    const int k = static_cast<int>(power);
    // 12345 has k = 4, which drops to exponent 3 and a mantissa of 12.345.
    return 3 * (k / 3);
}

int FormatEngineering(double x, const char* unit, char* out, size_t size) {
    const int exponent = EngineeringExponent(x);
    // The exponent is returned even without room for text, because callers need it for the
    // mantissa.
    if (size == 0) return exponent;
    if (exponent < -kLargestPrefixExponent || exponent > kLargestPrefixExponent) {
        snprintf(out, size, "10E%d%s", exponent, unit);
        return exponent;
    }
    const char letter = kUnitPrefixes[exponent / 3 + 4];
    // The blank entry for exponent 0 is left out here, unlike in AppendUnitPrefix, so the unit
    // stands alone.
    if (letter == ' ') {
        snprintf(out, size, "%s", unit);
    } else {
        snprintf(out, size, "%c%s", letter, unit);
    }
    return exponent;
}

void FormatEngineeringUnit(int channel, double x, char* out, size_t size) {
    if (size == 0) return;
    out[0] = 0;
    if (!IsChannel(channel)) return;
    const uint8_t format = gNumberFormat[channel];
    // The format comes from a channel table, so it is bounded before it selects a function; the
    // null entry is caught separately. Either case leaves the text empty.
    if (format >= sizeof(kNumberFormatters) / sizeof(kNumberFormatters[0])) return;
    if (kNumberFormatters[format] == nullptr) return;
    kNumberFormatters[format](x, out, size);
}

void FormatPrefixedValue(char* out, size_t size, double x) {
    if (size == 0) return;
    char prefix[20];
    const int exponent = FormatEngineering(x, "V", prefix, sizeof(prefix));
    char mantissa[kMantissaChars];
    FormatMantissa(x, exponent, mantissa);
    snprintf(out, size, "%s%s", mantissa, prefix);
}

namespace {

// Channel types read with FormatValueTrimmed unless a unit change or power
// analysis asks for the channel's number format.
constexpr bool kTrimmedReadingByType[] = {false, false, true, true, false, false, true, true, true};
constexpr uint8_t kScalingUnitChange = 1;

// Function channels are excluded first, so gSetup is read for input channels only. Type 9 lies
// past the end of the table and therefore reads false, as do larger values.
bool ReadsTrimmed(int channel) {
    if (channel < 0 || channel >= kAnalogChannelSlots) return false;
    if (gSetup.function[channel] == kScalingUnitChange || gSetup.AnalysisMode == 1) return false;
    const uint8_t type = gSetup.ChannelType[channel];
    return type < std::size(kTrimmedReadingByType) && kTrimmedReadingByType[type];
}

}  // namespace

void FormatReadingText(int channel, double value, const char* suffix, char* destination, size_t size) {
    if (size == 0) return;
    destination[0] = 0;
    if (ReadsTrimmed(channel)) {
        // FormatValueTrimmed writes 16-bit characters, so the text passes through a wide buffer
        // before it becomes bytes.
        char16_t wide[60];
        FormatValueTrimmed(value, wide, std::size(wide));
        char text[60];
        WideToAnsi(wide, text, sizeof(text));
        snprintf(destination, size, "%s%s", text, suffix);
        return;
    }
    char text[kValueTextSize];
    // When the channel's format writes no text, the result is the suffix alone. Longer texts are
    // cut to the 30-byte buffer before the suffix is added.
    FormatEngineeringUnit(channel, value, text, sizeof(text));
    snprintf(destination, size, "%s%s", text, suffix);
}
