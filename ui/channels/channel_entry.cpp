/*
 * Turns channel settings and readings into display text and opens the numeric keypad on a channel
 * value. Names, sampling codes and wiring are read from the shared gSetup, while keypad requests
 * go through the shared gNumericEntry, which is filled before the keypad opens. Out-of-range
 * channels or codes yield an empty string, -1, '?' or a null formula, so callers must handle
 * these.
 */
#include "ui/channels/channel_entry.h"

#include <cmath>
#include <cstdio>

#include "core/setup_record.h"
#include "core/text_conversion.h"
#include "core/value_format.h"
#include "display/channel_texts.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/numeric_keypad.h"
#include "ui/shell/value_units.h"

namespace {
const int kAveragingMs[] = {1, 2, 5, 10, 20, 50, 100};
const char kThermocoupleLetters[] = "JKTSBENCLR";
const char16_t* const kFormulas[] = {u"aX + b",          u"a|X| + b",       u"aX\u00b2 + b X + c", u"a ln(|X|) + b",
                                     u"a \u221a(d|X|+c) + b", u"a Exp(cX) + b", u"a(1/X) + b"};
}  // namespace

std::string ChannelLabelText(int channel) {
    char label[8] = {};
    if (channel >= 0 && channel < 256) FormatChannelLabel(label, static_cast<uint8_t>(channel));
    return label;
}

// Strips only spaces, not tabs, and keeps inner ones; null or all-blank text gives "".
std::string TrimBlanks(const char* text) {
    const std::string s(text ? text : "");
    const size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? "" : s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::u16string WideText(const char* text) {
    char16_t wide[kAccessorTextLength];
    AnsiToWide(wide, kAccessorTextLength, text ? text : "");
    return wide;
}

std::string ChannelUnitText(int channel) {
    char unit[100];
    FormatChannelUnit(channel, unit, sizeof unit);
    unit[kUnitTextLength] = 0;
    return unit;
}

std::string ChannelReadingText(int channel, double value, const char* unit) {
    char text[kAccessorTextLength];
    FormatReadingText(channel, value, unit, text, sizeof text);
    return TrimBlanks(text);
}

// The name field may fill its whole width without a terminator, so the length is bounded by both
// limit and kChannelNameLength. Trailing blanks go after the cut; leading ones stay.
std::string ShownChannelName(int channel, size_t limit) {
    if (channel < 0 || channel >= kChannelSlots) return "";
    const char* field = gSetup.ChannelName[channel];
    size_t n = 0;
    while (n < limit && n < static_cast<size_t>(kChannelNameLength) && field[n]) ++n;
    while (n > 0 && field[n - 1] == ' ') --n;
    return std::string(field, n);
}

int AveragingTimeMs(int channel) {
    if (channel < 0 || channel >= kAnalogChannelSlots) return -1;
    const uint8_t code = gSetup.SamplingPeriodCode[channel];
    if (code >= sizeof kAveragingMs / sizeof kAveragingMs[0]) return -1;
    const uint8_t type = gSetup.ChannelType[channel];
    // Code 3 gives 10 ms, or 20 ms for types 2 and 7 when ptWires is 1.
    const bool doubled = (type == 2 || type == 7) && gSetup.ptWires[channel] == 1;
    return kAveragingMs[code] * (doubled ? 2 : 1);
}

char16_t ThermocoupleLetter(uint8_t code) { return code < 10 ? static_cast<char16_t>(kThermocoupleLetters[code]) : u'?'; }

// Laws start at 2, so law 4 picks kFormulas[2], the quadratic.
const char16_t* ScalingLawFormula(uint8_t law) { return law >= 2 && law <= 8 ? kFormulas[law - 2] : nullptr; }

HRESULT OpenChannelValueKeypad(const char* title, double value, bool positiveOnly, DialogAnswered done,
                               uint8_t noPrefix, uint8_t noSubUnits) {
    ResetNumericEntry();
    std::snprintf(gNumericEntry.title, sizeof gNumericEntry.title, "%s", title);
    // Sign and magnitude travel separately: -2.5 becomes "-" and 2.5, and zero takes "+".
    std::snprintf(gNumericEntry.sign, sizeof gNumericEntry.sign, "%s", value >= 0 ? "+" : "-");
    gNumericEntry.value = std::fabs(value);
    gNumericEntry.noSign = positiveOnly ? 1 : 0;
    gNumericEntry.noPrefix = noPrefix;
    gNumericEntry.noSubUnits = noSubUnits;
    return OpenNumericKeypad(done);
}
