/*
 * Turns text such as "sine 1 50" into the sources that feed the analog, special and logic inputs,
 * and computes an analog source's level at a given time. A request goes from channel label to
 * channel number, then through the kKinds table, which settles the permitted channels, the
 * argument count and the number checks before a source is stored. FpgaSetSignal and FpgaSignalText
 * take gFpgaLock around the shared sources in gFpga; FpgaSetSourceText and FpgaSetDefaultSignals
 * use the same parser without taking it. The scan calls FpgaSourceLevel for its conversions, while
 * the pulse and logic words read the stored arguments directly.
 */
#include "platform/fpga/fpga_signals.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/fpga/fpga_state.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
// RateCheck and DutyCheck repeat this limit as text in their messages, so change them together.
constexpr double kMaxSpecialHz = 1e6;

// Which channels a kind of source can drive.
enum ChannelClass { kAnalog = 1, kSpecial = 2, kLogic = 4 };

// Checks the numbers of a source; writes the reason into *problem.
using ArgumentCheck = bool (*)(const double* args, size_t count, std::string* problem);

// One source kind as typed by the user. A new row also needs its name in KindsOfClass and, for an
// analog kind, a case in FpgaSourceLevel, which otherwise returns 0.
struct KindRow {
    const char* name;
    FpgaSourceKind kind;
    size_t minArgs;
    // At most 4, the size of the argument array in FpgaParseSource.
    size_t maxArgs;
    // ChannelClass bits, tested with a mask against ClassOf.
    int channels;
    const char* usage;
    // Called only after the argument count has passed, so it may read the first minArgs values
    // unchecked.
    ArgumentCheck check;
};

// Returns false so that a check can end in "condition || Fail(...)" and set the message only when
// the condition does not hold.
bool Fail(std::string* problem, const char* text) {
    *problem = text;
    return false;
}

bool AnyLevel(const double*, size_t, std::string*) { return true; }

bool PeriodicCheck(const double* args, size_t, std::string* problem) {
    return args[1] >= 0 || Fail(problem, "HZ must not be negative");
}

bool RampCheck(const double* args, size_t, std::string* problem) {
    return args[2] > 0 || Fail(problem, "SECONDS must be above 0");
}

bool NonNegativeFirst(const double* args, size_t, std::string* problem) {
    return args[0] >= 0 || Fail(problem, "the value must not be negative");
}

bool RateCheck(const double* args, size_t, std::string* problem) {
    return (args[0] >= 0 && args[0] <= kMaxSpecialHz) || Fail(problem, "the rate must be 0 to 1000000");
}

bool DutyCheck(const double* args, size_t, std::string* problem) {
    if (!(args[0] > 0 && args[0] <= kMaxSpecialHz)) return Fail(problem, "HZ must be above 0, at most 1000000");
    return (args[1] >= 0 && args[1] <= 100) || Fail(problem, "PERCENT must be 0 to 100");
}

// FpgaLogicWord casts this number to uint16_t; the whole-number and range tests keep that cast
// exact.
bool WordCheck(const double* args, size_t, std::string* problem) {
    const bool whole = args[0] == std::floor(args[0]);
    return (whole && args[0] >= 0 && args[0] <= 65535) || Fail(problem, "W must be a whole number 0 to 65535");
}

const KindRow kKinds[] = {
    {"dc", kSourceDc, 1, 1, kAnalog, "dc V", AnyLevel},
    {"sine", kSourceSine, 2, 4, kAnalog, "sine AMPLITUDE HZ [OFFSET [PHASE]]", PeriodicCheck},
    {"square", kSourceSquare, 2, 3, kAnalog, "square AMPLITUDE HZ [OFFSET]", PeriodicCheck},
    {"ramp", kSourceRamp, 3, 3, kAnalog, "ramp LOW HIGH SECONDS", RampCheck},
    {"noise", kSourceNoise, 1, 2, kAnalog, "noise RMS [OFFSET]", NonNegativeFirst},
    {"ohm", kSourceOhm, 1, 1, kAnalog, "ohm R", NonNegativeFirst},
    {"hz", kSourceHz, 1, 1, kSpecial, "hz F", RateCheck},
    {"count", kSourceCount, 1, 1, kSpecial, "count PER_SECOND", RateCheck},
    {"duty", kSourceDuty, 2, 2, kSpecial, "duty HZ PERCENT", DutyCheck},
    {"word", kSourceWord, 1, 1, kLogic, "word W", WordCheck},
};

const KindRow* FindKind(const std::string& name) {
    for (const KindRow& row : kKinds) {
        if (name == row.name) return &row;
    }
    return nullptr;
}

int ClassOf(int channel) {
    if (channel == kFpgaLogicChannel) return kLogic;
    return channel >= kFpgaFirstSpecialChannel ? kSpecial : kAnalog;
}

const char* KindsOfClass(int channelClass) {
    if (channelClass == kLogic) return "word";
    return channelClass == kSpecial ? "hz, count or duty" : "dc, sine, square, ramp, noise or ohm";
}

// Accepts what strtod takes as long as it uses up the whole text: "1e3" passes, "5V" stops at the
// V and fails. Infinities and NaN are refused, so the range checks see finite numbers only. *value
// may be overwritten even when the result is false.
bool ParseNumber(const std::string& text, double* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(*value);
}

std::string FormatNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

std::string SourceText(const KindRow& row, const double* args, size_t count) {
    std::string text = row.name;
    for (size_t i = 0; i < count; ++i) {
        text += ' ';
        text += FormatNumber(args[i]);
    }
    return text;
}

// The inverse of FpgaParseChannel: with 20 inputs per module, channel 23 gives 'A' + 1 and 3 + 1,
// so "B4".
std::string ChannelLabel(int channel) {
    if (channel == kFpgaLogicChannel) return "logic";
    // Appended, not added: GCC 12 warns falsely about "K" + std::string.
    std::string label;
    if (channel >= kFpgaFirstSpecialChannel) {
        label = 'K';
        label += std::to_string(channel - kFpgaFirstSpecialChannel + 1);
        return label;
    }
    label = static_cast<char>('A' + channel / kFpgaMaxModuleInputs);
    label += std::to_string(channel % kFpgaMaxModuleInputs + 1);
    return label;
}

bool ParseInputNumber(const std::string& digits, int highest, int* number) {
    // Refusing a leading zero leaves one spelling per input ("4", not "04"), and the two-digit
    // limit keeps atoi from overflowing.
    if (digits.empty() || digits.size() > 2 || digits[0] == '0') return false;
    for (char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    *number = std::atoi(digits.c_str());
    return *number >= 1 && *number <= highest;
}

// A deterministic standard normal value for a serial number: two uniform
// values from a 64-bit mix of the serial, through Box-Muller.
uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

double StandardNormal(uint64_t serial) {
    const uint64_t bits = Mix(serial);
    // The top 24 bits plus 1 over 2^24 + 1 lie strictly between 0 and 1, so the logarithm stays
    // finite and the result stays within about 5.77 either way. u2 takes the low 24 bits, which do
    // not overlap these.
    const double u1 = (static_cast<double>(bits >> 40) + 1.0) / 16777217.0;
    const double u2 = static_cast<double>(bits & 0xFFFFFF) / 16777216.0;
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(kTwoPi * u2);
}

// Because of floor, negative values wrap upwards too: -0.25 gives 0.75.
double Fraction(double x) { return x - std::floor(x); }

// The default signals of one module's first ten inputs; the other inputs sit
// at 0 V. The slow sines are thermocouple-sized EMFs (about 25 degrees of a
// type K couple, drifting by a few degrees over minutes).
const char* const kDefaultModuleInputs[] = {
    "sine 1 50", "ramp -5 5 10", "square 2 1", "sine 0.0002 0.005 0.001", "sine 0.0001 0.002 0.0008",
    "dc 0.5",    "dc -1.25",     "ohm 107.79", "noise 0.01",              "dc 2.5",
};

// Needs an entry for each of the kFpgaSpecialInputs inputs, since FpgaSetDefaultSignals indexes it
// without a bound check.
const char* const kDefaultSpecialInputs[] = {"hz 1000", "count 50", "duty 10 25", "hz 50"};

}  // namespace

// Module and K letters may be in either case, but "logic" must match exactly. "b4" gives (1 x 20)
// + 4 - 1 = 23. *channel is left alone on failure.
bool FpgaParseChannel(const std::string& label, int* channel) {
    if (label == "logic") {
        *channel = kFpgaLogicChannel;
        return true;
    }
    if (label.size() < 2) return false;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
    int number = 0;
    if (letter == 'K') {
        if (!ParseInputNumber(label.substr(1), kFpgaSpecialInputs, &number)) return false;
        *channel = kFpgaFirstSpecialChannel + number - 1;
        return true;
    }
    if (letter < 'A' || letter >= 'A' + kFpgaModuleSlots) return false;
    if (!ParseInputNumber(label.substr(1), kFpgaMaxModuleInputs, &number)) return false;
    *channel = (letter - 'A') * kFpgaMaxModuleInputs + number - 1;
    return true;
}

// words[0] is the kind and the rest are its numbers. *source is written only after the last check,
// so a refused text leaves the previous signal intact.
bool FpgaParseSource(int channel, const std::string* words, size_t count, FpgaSource* source,
                     std::string* error) {
    if (count == 0) return Fail(error, "no source given");
    const KindRow* row = FindKind(words[0]);
    if (!row) return Fail(error, "unknown source kind");
    if ((row->channels & ClassOf(channel)) == 0) {
        *error = ChannelLabel(channel) + " takes " + KindsOfClass(ClassOf(channel));
        return false;
    }
    const size_t argCount = count - 1;
    if (argCount < row->minArgs || argCount > row->maxArgs) {
        *error = std::string("usage: ") + row->usage;
        return false;
    }
    // Optional arguments left out stay 0: "sine 1 50" has no offset and no phase.
    double args[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < argCount; ++i) {
        if (!ParseNumber(words[i + 1], &args[i])) {
            *error = "not a number: " + words[i + 1];
            return false;
        }
    }
    if (!row->check(args, argCount, error)) return false;
    source->kind = row->kind;
    for (int i = 0; i < 4; ++i) source->args[i] = args[i];
    // Rebuilt from the parsed numbers, so "dc 1.50" is kept as "dc 1.5"; omitted arguments are not
    // added.
    source->text = SourceText(*row, args, argCount);
    return true;
}

// The channel must exist, because the pointer from FpgaSourceOf is passed on untested. Words are
// split at single spaces: a doubled space makes an empty word, which the parser refuses. The
// reason for a failure is dropped.
bool FpgaSetSourceText(int channel, const std::string& text) {
    std::vector<std::string> words;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::string problem;
    return FpgaParseSource(channel, words.data(), words.size(), FpgaSourceOf(channel), &problem);
}

FpgaSource* FpgaSourceOf(int channel) {
    if (channel == kFpgaLogicChannel) return &gFpga.logic;
    if (channel >= kFpgaFirstSpecialChannel && channel < kFpgaFirstSpecialChannel + kFpgaSpecialInputs) {
        return &gFpga.specialSources[channel - kFpgaFirstSpecialChannel];
    }
    if (channel >= 0 && channel < kFpgaAnalogInputs) return &gFpga.analog[channel];
    return nullptr;
}

void FpgaSetDefaultSignals() {
    constexpr int kPatternSize = sizeof kDefaultModuleInputs / sizeof kDefaultModuleInputs[0];
    for (int channel = 0; channel < kFpgaAnalogInputs; ++channel) {
        const int input = channel % kFpgaMaxModuleInputs;
        FpgaSetSourceText(channel, input < kPatternSize ? kDefaultModuleInputs[input] : "dc 0");
    }
    for (int i = 0; i < kFpgaSpecialInputs; ++i) FpgaSetSourceText(kFpgaFirstSpecialChannel + i, kDefaultSpecialInputs[i]);
    FpgaSetSourceText(kFpgaLogicChannel, "word 5");
}

// Only noise uses `serial`, and the same serial gives the same value again.
double FpgaSourceLevel(const FpgaSource& source, bool resistanceRange, double seconds, uint64_t serial) {
    const double* a = source.args;
    switch (source.kind) {
        case kSourceDc: return a[0];
        // The phase is in degrees, from the time origin every source shares.
        case kSourceSine: return a[2] + a[0] * std::sin(kTwoPi * a[1] * seconds + a[3] * kTwoPi / 360.0);
        // "square 2 1" gives 2 at 0.25 s and -2 at 0.75 s.
        case kSourceSquare: return a[2] + (Fraction(a[1] * seconds) < 0.5 ? a[0] : -a[0]);
        // RampCheck keeps a[2] above 0 for this division. "ramp -5 5 10" at 12.5 s has fraction
        // 0.25 and gives -2.5; it drops back to -5 at each multiple of 10 s.
        case kSourceRamp: return a[0] + (a[1] - a[0]) * Fraction(seconds / a[2]);
        case kSourceNoise: return a[1] + a[0] * StandardNormal(serial);
        // A resistor gives its ohms on a resistance range and 0 V on the others.
        case kSourceOhm: return resistanceRange ? a[0] : 0.0;
        default: return 0.0;
    }
}

// Words "b4", "dc", "1.50" answer "B4=dc 1.5". On failure *result holds the reason instead.
bool FpgaSetSignal(const std::vector<std::string>& words, std::string* result) {
    if (words.size() < 2) return Fail(result, "usage: signal CHANNEL KIND ARGS");
    int channel = 0;
    if (!FpgaParseChannel(words[0], &channel)) {
        *result = "unknown channel " + words[0] + " (A1 to J20, K1 to K4, logic)";
        return false;
    }
    std::lock_guard<std::mutex> guard(gFpgaLock);
    // Parsed into a local first, then assigned whole while the lock is held.
    FpgaSource parsed;
    if (!FpgaParseSource(channel, words.data() + 1, words.size() - 1, &parsed, result)) return false;
    *FpgaSourceOf(channel) = parsed;
    *result = ChannelLabel(channel) + "=" + parsed.text;
    return true;
}

std::string FpgaSignalText(const std::string& channel) {
    int index = 0;
    if (!FpgaParseChannel(channel, &index)) return "";
    std::lock_guard<std::mutex> guard(gFpgaLock);
    // The text is copied out before the guard releases the lock.
    return FpgaSourceOf(index)->text;
}
