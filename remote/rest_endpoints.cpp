#include "remote/rest_endpoints.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>
#include <vector>

#include "acquisition/frame_records.h"
#include "acquisition/sample_fifo.h"
#include "core/channel_print_format.h"
#include "core/channel_scale.h"
#include "core/channel_set.h"
#include "core/instrument_locks.h"
#include "core/setup_record.h"
#include "core/string_utils.h"
#include "core/unit_texts.h"
#include "display/channel_texts.h"
#include "platform/fs/instrument_fs.h"
#include "platform/os/os_sync.h"
#include "remote/rest_service.h"

namespace {

constexpr int kValueObjects = 245;
constexpr int kConfigObjects = 256;
constexpr int kDigitalInputFirst = 244;
constexpr size_t kValueUnitLength = 6;
constexpr size_t kConfigUnitLength = 5;
constexpr size_t kLogicNameShown = 19;
constexpr size_t kHostFieldLength = 19;
constexpr size_t kHeadRoom = 512;
constexpr uint16_t kLogicInputBits = 0x0FFF;  // the twelve logic inputs
constexpr char kSdCardFolder[] = "\\SD card";
constexpr char kConfigFileName[] = "myCurrentConfig.cnf";
// Deeper folders than a card's paths can name are not listed.
constexpr int kFolderDepthLimit = 32;

// Texts of the coded settings, 8-bit; a code past a table's end gives "".
const char* const kFormatTexts[] = {"basic", "thermo", "expo", "fixe"};
const char* const kThermocoupleTexts[] = {"J", "K", "T", "S", "B", "E", "N", "C", "L", "R"};
const char* const kTemperatureUnitTexts[] = {"\xB0" "C", "\xB0" "F", "\xB0" "K", "/1000"};
const char* const kScalingLawTexts[] = {
    "no",          "unitChange",  "aX + b",           "a|X| + b",      "aX\xB2 + bX + c",
    "a ln(X) + b", "a sqrt(dX + c) + b", "a exp(cX) + b", "a(1/X) + b",
};
const char* const kOperationTexts[] = {"+", "-", "x", "/"};

// Jansson dumps a real as "%.17g" writes it: the exact value rounded to 17
// significant digits, half to even. The values the instrument serves are
// floats (a 24-bit significand), whose exact value times the power of ten
// that brings it to 17 digits fits 128 bits over most of their range, so
// their digits are found with integer arithmetic; the general conversion
// (a third of a values request when every real took it) remains for the
// rest.
using Wide = unsigned __int128;
constexpr int kRealDigits = 17;
constexpr uint64_t kLowestDigits = 10000000000000000ull;  // 10^16
constexpr uint64_t kDigitsEnd = 10 * kLowestDigits;       // 10^17
// 10^31 is the largest power that a 24-bit significand can be multiplied by
// within 128 bits.
constexpr int kWidestPower = 31;

constexpr std::array<Wide, kWidestPower + 1> PowersOfTen() {
    std::array<Wide, kWidestPower + 1> powers{};
    powers[0] = 1;
    for (int n = 1; n <= kWidestPower; ++n) powers[n] = powers[n - 1] * 10;
    return powers;
}
constexpr std::array<Wide, kWidestPower + 1> kPowersOfTen = PowersOfTen();

struct RealDigits {
    bool negative = false;
    uint64_t digits = 0;  // 10^16 to 10^17 - 1
    int exponent = 0;     // of the first digit
};

// The significand times 10^scale times 2^binaryExponent, rounded half to
// even; false when it does not fit.
bool ScaledRounded(uint64_t significand, int binaryExponent, int scale, Wide* rounded, Wide* truncated) {
    Wide whole = 0, rest = 0, half = 0;
    if (scale >= 0) {
        if (scale > kWidestPower) return false;
        const Wide scaled = significand * kPowersOfTen[scale];
        // A value under 10^17 scaled to 17 digits is under 10^18 whatever
        // the shift.
        if (binaryExponent >= 0) {
            *truncated = *rounded = scaled << binaryExponent;
            return true;
        }
        const int shift = -binaryExponent;
        if (shift >= 128) return false;
        whole = scaled >> shift;
        rest = scaled & ((Wide{1} << shift) - 1);
        half = Wide{1} << (shift - 1);
    } else {
        if (-scale > kWidestPower || binaryExponent < 0) return false;
        const Wide power = kPowersOfTen[-scale];
        const Wide scaled = static_cast<Wide>(significand) << binaryExponent;
        whole = scaled / power;
        // Twice the rest against the divisor: exact, and never past 2^128.
        rest = 2 * (scaled % power);
        half = power;
    }
    *truncated = whole;
    *rounded = whole + ((rest > half || (rest == half && (whole & 1) != 0)) ? 1 : 0);
    return true;
}

// The 17 digits of a float's value and the exponent of the first; false
// for a value outside the exact range.
bool ExactFloatDigits(float single, RealDigits* out) {
    const uint32_t bits = std::bit_cast<uint32_t>(single);
    const uint32_t biased = (bits >> 23) & 0xFF;
    const uint64_t significand = (bits & 0x7FFFFF) | (biased != 0 ? 0x800000u : 0);
    const int binaryExponent = biased != 0 ? static_cast<int>(biased) - 150 : -149;
    // floor(log10(2^(top bit))), at most one below the value's own.
    const int topBit = std::bit_width(significand) - 1 + binaryExponent;
    int exponent = (topBit * 78913) >> 18;
    for (int attempt = 0; attempt < 2; ++attempt, ++exponent) {
        Wide rounded = 0, truncated = 0;
        if (!ScaledRounded(significand, binaryExponent, kRealDigits - 1 - exponent, &rounded, &truncated)) return false;
        if (truncated >= kDigitsEnd) continue;
        if (truncated < kLowestDigits) return false;
        out->negative = (bits >> 31) != 0;
        out->exponent = exponent;
        out->digits = static_cast<uint64_t>(rounded);
        // 99999999999999999.5 rounds up to the next power of ten.
        if (out->digits == kDigitsEnd) {
            out->digits = kLowestDigits;
            ++out->exponent;
        }
        return true;
    }
    return false;
}

// Two digits a step; the three parts of the 17 are written apart so that
// their divisions overlap, where one loop over the whole number waits for
// each division before the next.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
constexpr uint32_t kEightDigits = 100000000;

void WriteEightDigits(uint32_t value, char* out) {
    const uint32_t high = value / 10000, low = value % 10000;
    memcpy(out, kDigitPairs + 2 * (high / 100), 2);
    memcpy(out + 2, kDigitPairs + 2 * (high % 100), 2);
    memcpy(out + 4, kDigitPairs + 2 * (low / 100), 2);
    memcpy(out + 6, kDigitPairs + 2 * (low % 100), 2);
}

void WriteSeventeenDigits(uint64_t value, char* out) {
    out[0] = static_cast<char>('0' + value / kLowestDigits);
    WriteEightDigits(static_cast<uint32_t>(value / kEightDigits % kEightDigits), out + 1);
    WriteEightDigits(static_cast<uint32_t>(value % kEightDigits), out + 9);
}

char* WriteExponent(int exponent, char* out) {
    *out++ = 'e';
    if (exponent < 0) *out++ = '-';
    return std::to_chars(out, out + 4, exponent < 0 ? -exponent : exponent).ptr;
}

// How many of the 17 digits end the text as zeros: eight at a time, the
// last digit the highest byte of a word read from the text.
int TrailingZeros(const char* digits) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t kZeros = 0x3030303030303030ull;
        uint64_t words[2];
        memcpy(words, digits + 1, sizeof words);
        if (const uint64_t last = words[1] ^ kZeros; last != 0) return std::countl_zero(last) / 8;
        if (const uint64_t middle = words[0] ^ kZeros; middle != 0) return 8 + std::countl_zero(middle) / 8;
        return kRealDigits - 1;
    }
    int zeros = 0;
    while (zeros < kRealDigits - 1 && digits[kRealDigits - 1 - zeros] == '0') ++zeros;
    return zeros;
}

// The digits as "%.17g" shows them (trailing zeros dropped, the exponent
// form below 10^-4 and from 10^17 on), then as Jansson mends that text: ".0"
// after a whole number, the exponent without '+' or leading zeros. Made in
// a text of room enough with copies of fixed sizes, then copied whole: the
// lengths vary by the value, and a copy of a varying length is a call.
size_t WriteJsonReal(const RealDigits& real, char* out) {
    // The 17 digits, then zeros that a fixed-size copy may read past them.
    char digits[2 * kRealDigits];
    WriteSeventeenDigits(real.digits, digits);
    memset(digits + kRealDigits, '0', kRealDigits);
    const int count = kRealDigits - TrailingZeros(digits);
    char text[2 * kJsonRealTextSize] = {'-'};
    const int sign = real.negative ? 1 : 0;
    char* const write = text + sign;
    const int exponent = real.exponent;
    int length = 0;
    if (exponent < -4 || exponent >= kRealDigits) {
        write[0] = digits[0];
        write[1] = '.';
        memcpy(write + 2, digits + 1, kRealDigits - 1);
        length = static_cast<int>(WriteExponent(exponent, write + (count > 1 ? count + 1 : 1)) - text);
    } else if (exponent < 0) {
        memcpy(write, "0.0000", 6);
        memcpy(write + 1 - exponent, digits, kRealDigits);
        length = sign + 1 - exponent + count;
    } else {
        const int whole = exponent + 1;
        memcpy(write, digits, kRealDigits);
        write[whole] = '.';
        memcpy(write + whole + 1, digits + whole, kRealDigits);
        length = sign + whole + 1 + std::max(count - whole, 1);
    }
    memcpy(out, text, kJsonRealTextSize);
    return static_cast<size_t>(length);
}

// Through the standard conversion: to_chars with a precision writes what
// printf's "%.17g" writes; the text is then mended as Jansson mends it.
size_t FormatJsonRealThroughToChars(double value, char* out) {
    if (!std::isfinite(value)) {
        memcpy(out, "null", 4);
        return 4;
    }
    char text[kJsonRealTextSize];
    const std::to_chars_result made =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, kRealDigits);
    const char* const end = made.ptr;
    const char* exponent = static_cast<const char*>(memchr(text, 'e', static_cast<size_t>(end - text)));
    size_t length = static_cast<size_t>((exponent ? exponent : end) - text);
    memcpy(out, text, length);
    if (exponent == nullptr) {
        // A whole number stays a real for whoever reads it back.
        if (memchr(text, '.', length) == nullptr) {
            memcpy(out + length, ".0", 2);
            length += 2;
        }
        return length;
    }
    out[length++] = 'e';
    const char* digits = exponent + 1;
    if (*digits == '-') out[length++] = *digits;
    if (*digits == '+' || *digits == '-') ++digits;
    while (*digits == '0' && digits + 1 < end) ++digits;
    memcpy(out + length, digits, static_cast<size_t>(end - digits));
    return length + static_cast<size_t>(end - digits);
}

size_t FormatJsonFloat(float value, char* out) {
    RealDigits digits;
    if (value == 0 || !std::isfinite(value) || !ExactFloatDigits(value, &digits)) {
        return FormatJsonRealThroughToChars(value, out);
    }
    return WriteJsonReal(digits, out);
}

struct IconRow {
    const char* mark;
    const char* icon;
};
const IconRow kIcons[] = {
    {".rec", "images/rec.png"},
    {".cnf", "images/cnf.png"},
    {".bmp", "images/picture.png"},
};

template <size_t N>
const char* CodeText(const char* const (&table)[N], unsigned code) {
    return code < N ? table[code] : "";
}

void SetText(json_t* object, const char* key, const char* text8) {
    json_object_set_new(object, key, json_string(Latin1ToUtf8(text8).c_str()));
}

// Jansson has no real for NaN or infinity; such a value goes out as null
// rather than leaving its key out.
json_t* RealOrNull(float value) { return std::isfinite(value) ? json_real(value) : json_null(); }

void SetReal(json_t* object, const char* key, float value) { json_object_set_new(object, key, RealOrNull(value)); }

void SetInteger(json_t* object, const char* key, json_int_t value) {
    json_object_set_new(object, key, json_integer(value));
}

void SetBool(json_t* object, const char* key, bool value) {
    json_object_set_new(object, key, json_boolean(value));
}

void SetLabel(json_t* object, int channel) {
    char label[8];
    FormatChannelLabel(label, static_cast<uint8_t>(channel));
    SetText(object, "channel", label);
}

// unit: kValueTextSize bytes, empty.
void FormatUnit(char* unit, int channel, size_t longest) {
    AppendPrefixAndUnit(unit, channel, gScaleExponent[channel]);
    unit[longest] = '\0';
}

void SetUnit(json_t* object, int channel, size_t longest) {
    char unit[kValueTextSize] = "";
    FormatUnit(unit, channel, longest);
    SetText(object, "unit", unit);
}

void SetChannelName(json_t* object, int channel) {
    char name[kChannelNameLength + 1];
    GetTrimmedChannelName(name, static_cast<uint8_t>(channel));
    SetText(object, "name", name);
}

bool InUse(int channel) { return ChannelSetHas(gSetup.RecordedChannels, channel) != 0; }

// Below 204 the frame's code on the display scale; the function channels
// exist only as the tick's channel values, already on that scale; the logic
// word has no scale and goes out as its input bits.
float CurrentValue(int channel) {
    if (channel < kFunctionChannelFirst) {
        return RawToPhysical(ToRaw16(channel, gRawFrame[channel]), channel);
    }
    if (channel < kLogicWordChannel) return RawToPhysical(gChannelValues[channel], channel);
    return static_cast<float>(gRawFrame[kLogicWordIndex] & kLogicInputBits);
}

// What an object of the values body shows of the setup besides its value;
// the logic word has neither name nor unit.
struct ValueTexts {
    bool enable = false;
    char name[kChannelNameLength + 1] = "";
    char unit[kValueTextSize] = "";
};

ValueTexts ValueTextsOf(int channel) {
    ValueTexts texts;
    texts.enable = InUse(channel);
    if (channel < kLogicWordChannel) {
        GetTrimmedChannelName(texts.name, static_cast<uint8_t>(channel));
        FormatUnit(texts.unit, channel, kValueUnitLength);
    }
    return texts;
}

bool SameTexts(const ValueTexts& a, const ValueTexts& b) {
    return a.enable == b.enable && strcmp(a.name, b.name) == 0 && strcmp(a.unit, b.unit) == 0;
}

// The object of a channel in the values body up to its "value", which is
// its last key.
json_t* ValueObjectWithoutValue(int channel, const ValueTexts& texts) {
    json_t* object = json_object();
    if (channel < kLogicWordChannel) {
        SetLabel(object, channel);
    } else {
        SetText(object, "channel", "LOG");
    }
    SetBool(object, "enable", texts.enable);
    if (channel < kLogicWordChannel) SetText(object, "unit", texts.unit);
    SetText(object, "name", texts.name);
    return object;
}

json_t* ValueObject(int channel, const ValueTexts& texts) {
    json_t* object = ValueObjectWithoutValue(channel, texts);
    SetReal(object, "value", CurrentValue(channel));
    return object;
}

// The values body kept between requests, so that a request allocates next
// to nothing. Jansson dumps the object of a channel again only when its
// texts differ from those it was dumped from (a setup change); its text up
// to the value is kept. A request writes each value after its object's
// text as Jansson's dump would, without printf: printing the reals was
// most of a request's time.
//
// The texts are made from the setup and the globals of the unit texts
// alone; while none of these changed since the texts were last made, they
// are not made again (a third of a request went into making them).
struct TextSources {
    SetupRecord setup;
    int8_t scaleExponent[sizeof gScaleExponent];
    uint8_t numberFormat[sizeof gNumberFormat];
    uint8_t suppressUnit;
    uint8_t suppressUnitSymbol;
};

struct ValuesBody {
    ValueTexts texts[kValueObjects];
    std::string lead[kValueObjects];  // "{...\"value\": "; empty until dumped
    float values[kValueObjects] = {};
    bool textsMade = false;  // every lead stands for the sources below
    TextSources sources;
};
ValuesBody gValuesBody;

bool SameTextSources(const TextSources& sources) {
    return memcmp(&sources.setup, &gSetup, sizeof gSetup) == 0 &&
           memcmp(sources.scaleExponent, gScaleExponent, sizeof gScaleExponent) == 0 &&
           memcmp(sources.numberFormat, gNumberFormat, sizeof gNumberFormat) == 0 &&
           sources.suppressUnit == gSuppressUnit && sources.suppressUnitSymbol == gSuppressUnitSymbol;
}

void TakeTextSources(TextSources* sources) {
    memcpy(&sources->setup, &gSetup, sizeof gSetup);
    memcpy(sources->scaleExponent, gScaleExponent, sizeof gScaleExponent);
    memcpy(sources->numberFormat, gNumberFormat, sizeof gNumberFormat);
    sources->suppressUnit = gSuppressUnit;
    sources->suppressUnitSymbol = gSuppressUnitSymbol;
}

// The text of the last JSON answer, kept so that its room is reused; the
// body starts kHeadRoom bytes in, the head is written just before it.
std::vector<char> gAnswerText;

// Guards gValuesBody and gAnswerText: the handlers run on the service
// thread, but nothing stops another caller. Taken before gDataMutex.
OsMutex* AnswerLock() {
    static OsMutex* const lock = OsCreateMutex();
    return lock;
}

// How the object of a channel dumped with a null value ends; what comes
// before is its lead.
constexpr char kNullValueEnd[] = "null}";
constexpr size_t kNullValueEndLength = sizeof kNullValueEnd - 1;

bool DumpLead(int channel, const ValueTexts& texts) {
    json_t* object = ValueObjectWithoutValue(channel, texts);
    json_object_set_new(object, "value", json_null());
    char* text = json_dumps(object, 0);
    json_decref(object);
    const size_t length = text == nullptr ? 0 : strlen(text);
    const bool ends = length > kNullValueEndLength &&
                      memcmp(text + length - kNullValueEndLength, kNullValueEnd, kNullValueEndLength) == 0;
    if (ends) {
        gValuesBody.lead[channel].assign(text, length - kNullValueEndLength);
        gValuesBody.texts[channel] = texts;
    }
    free(text);
    return ends;
}

// Reads the setup and the values under gDataMutex, as BuildValuesJson does:
// kRestOk, or the code to answer with.
int RefreshValuesBody() {
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    if (!hold.held()) return kRestUnavailable;
    const bool textsKept = gValuesBody.textsMade && SameTextSources(gValuesBody.sources);
    // Until every lead is made again, none stands for any sources.
    if (!textsKept) gValuesBody.textsMade = false;
    for (int channel = 0; channel < kValueObjects; ++channel) {
        if (!textsKept) {
            const ValueTexts texts = ValueTextsOf(channel);
            const bool dumped = !gValuesBody.lead[channel].empty() && SameTexts(texts, gValuesBody.texts[channel]);
            if (!dumped && !DumpLead(channel, texts)) return kRestInternalError;
        }
        gValuesBody.values[channel] = CurrentValue(channel);
    }
    if (!textsKept) {
        TakeTextSources(&gValuesBody.sources);
        gValuesBody.textsMade = true;
    }
    return kRestOk;
}

// Dumps root into text from offset at on, text growing to fit; the dump's
// length, 0 on failure.
size_t DumpInto(const json_t* root, std::vector<char>* text, size_t at) {
    if (text->size() < at) text->resize(at);
    size_t length = json_dumpb(root, text->data() + at, text->size() - at, 0);
    if (length > text->size() - at) {
        text->resize(at + length);
        length = json_dumpb(root, text->data() + at, length, 0);
    }
    return length;
}

// "[lead0 v0}, lead1 v1}, ...]" at kHeadRoom in gAnswerText, as Jansson
// dumps the array of the objects; the body's length.
size_t WriteValuesBody() {
    size_t most = 2 + kValueObjects * (kJsonRealTextSize + 3);
    for (const std::string& lead : gValuesBody.lead) most += lead.size();
    if (gAnswerText.size() < kHeadRoom + most) gAnswerText.resize(kHeadRoom + most);
    char* const start = gAnswerText.data() + kHeadRoom;
    char* write = start;
    *write++ = '[';
    for (int channel = 0; channel < kValueObjects; ++channel) {
        const std::string& lead = gValuesBody.lead[channel];
        memcpy(write, lead.data(), lead.size());
        write += lead.size();
        write += FormatJsonFloat(gValuesBody.values[channel], write);
        *write++ = '}';
        if (channel + 1 < kValueObjects) {
            *write++ = ',';
            *write++ = ' ';
        }
    }
    *write++ = ']';
    return static_cast<size_t>(write - start);
}

void AddDisplayKeys(json_t* object, int i) {
    SetUnit(object, i, kConfigUnitLength);
    SetReal(object, "range", gSetup.range[i]);
    SetReal(object, "zeroPosition", gSetup.zeroPosition[i]);
    SetInteger(object, "positionEcran", gSetup.positionEcran[i]);
    SetReal(object, "coeffFoncA", gSetup.coeffFoncA[i]);
    SetReal(object, "coeffFoncB", gSetup.coeffFoncB[i]);
    SetReal(object, "coeffFoncC", gSetup.coeffFoncC[i]);
    SetReal(object, "coeffFoncD", gSetup.coeffFoncD[i]);
    SetBool(object, "S1Enable", gSetup.ThresholdEnables[i].S1Enable != 0);
    SetBool(object, "S2Enable", gSetup.ThresholdEnables[i].S2Enable != 0);
    SetReal(object, "S1", gSetup.Thresholds[i].S1);
    SetReal(object, "S2", gSetup.Thresholds[i].S2);
    SetInteger(object, "color", gSetup.color[i]);
    SetInteger(object, "thickness", gSetup.thickness[i]);
    SetText(object, "formatISO", CodeText(kFormatTexts, gSetup.formatISO[i]));
}

void AddInputKeys(json_t* object, int i) {
    SetBool(object, "filtreEnable", gSetup.filtreEnable[i] != 0);
    SetReal(object, "filter", gSetup.filter[i]);
    SetReal(object, "shunt", gSetup.shunt[i]);
    SetBool(object, "compensationSF", gSetup.compensationSF[i] == 0);
    SetInteger(object, "ptWires", gSetup.ptWires[i] + 2);
    SetText(object, "thermocouple", CodeText(kThermocoupleTexts, gSetup.thermocouple[i]));
    SetText(object, "temperatureUnit", CodeText(kTemperatureUnitTexts, gSetup.temperatureUnit[i]));
    SetReal(object, "ptResistance", gSetup.ptResistance[i]);
    SetText(object, "function", CodeText(kScalingLawTexts, gSetup.function[i]));
}

void AddFunctionKeys(json_t* object, int i) {
    const int n = i - kFunctionChannelFirst;
    SetInteger(object, "func_chX", gSetup.func_chX[n]);
    SetInteger(object, "func_chY", gSetup.func_chY[n]);
    SetText(object, "func_operation", CodeText(kOperationTexts, gSetup.func_operation[n]));
}

json_t* DigitalInputObject(int i) {
    const int input = i - kDigitalInputFirst;
    json_t* object = json_object();
    char label[16];
    snprintf(label, sizeof label, "DI%d", input + 1);
    SetText(object, "channel", label);
    SetBool(object, "enable", input < gSetup.LogicChannelCount);
    char name[kLogicNameLength + 1];
    GetLogicChannelName(name, static_cast<uint8_t>(input));
    name[kLogicNameShown] = '\0';
    TrimTrailingSpaces(name);
    SetText(object, "name", name);
    return object;
}

json_t* ConfigObject(int i) {
    if (i >= kDigitalInputFirst) return DigitalInputObject(i);
    json_t* object = json_object();
    SetLabel(object, i);
    SetBool(object, "enable", InUse(i));
    SetChannelName(object, i);
    AddDisplayKeys(object, i);
    if (i < kFunctionChannelFirst) {
        AddInputKeys(object, i);
    } else {
        AddFunctionKeys(object, i);
    }
    return object;
}

// The host folders already listed: a folder link on the host (the
// instrument's cards have none) could otherwise make the walk endless.
struct FolderWalk {
    std::set<std::string> listed;
};

bool FirstVisit(const std::string& folder, FolderWalk* walk) {
    std::string host;
    if (FsResolvePath(folder.c_str(), &host) != kFsOk) return false;
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::canonical(host, error);
    return !error && walk->listed.insert(canonical.string()).second;
}

void AddFolderItems(const std::string& folder, const std::string& linkPrefix, json_t* array, int depth,
                    FolderWalk* walk) {
    std::vector<FsEntry> entries;
    if (depth >= kFolderDepthLimit || !FirstVisit(folder, walk)) return;
    if (FsListFolder(folder.c_str(), &entries) != kFsOk) return;
    for (const FsEntry& entry : entries) {
        // A link of the host that leads out of the card (or nowhere) is no
        // file of the card: the list names only what can be fetched.
        if (!FsExists((folder + "\\" + entry.name).c_str())) continue;
        json_t* object = json_object();
        SetText(object, "text", entry.name.c_str());
        if (entry.folder) {
            SetText(object, "imageUrl", "images/folder.png");
            json_t* items = json_array();
            AddFolderItems(folder + "\\" + entry.name, linkPrefix + entry.name + "/", items, depth + 1, walk);
            json_object_set_new(object, "items", items);
        } else {
            const std::string link = linkPrefix + entry.name;
            SetText(object, "url", link.c_str());
            SetText(object, "imageUrl", IconForFileName(link.c_str()));
        }
        json_array_append_new(array, object);
    }
}

// The body in gAnswerText, its head written just before it, the two sent at
// once. A length of 0 is a body that could not be made.
int SendAnswerText(int socket, size_t length) {
    if (length == 0) {
        SendHttpStatus(socket, kRestInternalError);
        return -1;
    }
    char head[kHeadRoom];
    const size_t headLength = BuildHttpResponseHead(kRestOk, length, head, sizeof head, kHttpTextBody, nullptr);
    char* answer = gAnswerText.data() + kHeadRoom - headLength;
    memcpy(answer, head, headLength);
    return SendHttpBytes(socket, answer, headLength + length);
}

int SendDumpedJson(int socket, const json_t* root) {
    OsMutexLock hold(AnswerLock(), kOsInfinite);
    return SendAnswerText(socket, DumpInto(root, &gAnswerText, kHeadRoom));
}

int SendJsonAnswer(int socket, json_t* root) {
    if (root == nullptr) {
        SendHttpStatus(socket, kRestUnavailable);
        return -1;
    }
    const int result = SendDumpedJson(socket, root);
    json_decref(root);
    return result;
}

}  // namespace

size_t FormatJsonReal(double value, char* out) {
    const bool single = std::fabs(value) <= std::numeric_limits<float>::max() &&
                        static_cast<double>(static_cast<float>(value)) == value;
    return single ? FormatJsonFloat(static_cast<float>(value), out) : FormatJsonRealThroughToChars(value, out);
}

std::string Latin1ToUtf8(const char* text) {
    std::string out;
    for (const auto* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c) {
        if (*c < 0x80) {
            out += static_cast<char>(*c);
        } else {
            out += static_cast<char>(0xC0 | *c >> 6);
            out += static_cast<char>(0x80 | (*c & 0x3F));
        }
    }
    return out;
}

const char* IconForFileName(const char* link) {
    for (const IconRow& row : kIcons) {
        if (strstr(link, row.mark) != nullptr) return row.icon;
    }
    return "images/file.png";
}

std::string RestLinkPrefix(const char* head) {
    std::string host;
    const char* at = strstr(head, "Host: ");
    if (at != nullptr) {
        at += strlen("Host: ");
        while (*at != '\0' && *at != ':' && *at != '\r' && *at != '\n' && host.size() < kHostFieldLength) {
            host += *at++;
        }
    }
    return "http://" + host + "/FileSystem/";
}

void AddFolderItemsJson(const std::string& folder, const std::string& linkPrefix, json_t* array) {
    FolderWalk walk;
    AddFolderItems(folder, linkPrefix, array, 0, &walk);
}

json_t* BuildFileListJson(const char* head) {
    json_t* root = json_array();
    AddFolderItemsJson(kSdCardFolder, RestLinkPrefix(head), root);
    return root;
}

json_t* BuildValuesJson() {
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    if (!hold.held()) return nullptr;
    json_t* root = json_array();
    for (int channel = 0; channel < kValueObjects; ++channel) {
        json_array_append_new(root, ValueObject(channel, ValueTextsOf(channel)));
    }
    return root;
}

json_t* BuildConfigJson() {
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    if (!hold.held()) return nullptr;
    json_t* channels = json_array();
    for (int i = 0; i < kConfigObjects; ++i) json_array_append_new(channels, ConfigObject(i));
    json_t* root = json_object();
    json_object_set_new(root, "channelConfiguration", channels);
    return root;
}

int RestGetFileList(int socket, const char* head, const char*) {
    return SendJsonAnswer(socket, BuildFileListJson(head));
}

int RestGetValues(int socket, const char*, const char*) {
    OsMutexLock answer(AnswerLock(), kOsInfinite);
    const int code = RefreshValuesBody();
    if (code != kRestOk) {
        SendHttpStatus(socket, code);
        return -1;
    }
    return SendAnswerText(socket, WriteValuesBody());
}

int RestGetConfig(int socket, const char*, const char*) { return SendJsonAnswer(socket, BuildConfigJson()); }

int RestGetConfigFile(int socket, const char*, const char*) {
    std::vector<char> answer(kSetupRecordSize + kHeadRoom);
    SetupRecord copy;
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        if (!hold.held()) {
            SendHttpStatus(socket, kRestUnavailable);
            return -1;
        }
        memcpy(&copy, &gSetup, sizeof copy);
    }
    const size_t head =
        BuildHttpResponseHead(kRestOk, sizeof copy, answer.data(), kHeadRoom, kHttpAttachment, kConfigFileName);
    memcpy(answer.data() + head, &copy, sizeof copy);
    return SendHttpBytes(socket, answer.data(), head + sizeof copy);
}
