#include "core/setup_import.h"

#include <cstring>
#include <iterator>

#include "core/setup_record.h"

// Both old formats are walked as tables of rows in the order of their file
// layout. A row takes `count` elements of `width` old bytes, `oldStride`
// apart (0: the same old bytes for every element), and hands each to its
// conversion with the setup bytes of element i (or, for per-channel rows, of
// the converted number of old channel i), `newStride` bytes apart.

namespace {

// ---- little-endian reads of the old files, writes into the setup image

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint32_t ReadU32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

float ReadF32(const uint8_t* p) {
    const uint32_t bits = ReadU32(p);
    float value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

void WriteU16(uint8_t* p, uint16_t value) { memcpy(p, &value, sizeof value); }
void WriteU32(uint8_t* p, uint32_t value) { memcpy(p, &value, sizeof value); }
void WriteF32(uint8_t* p, float value) { memcpy(p, &value, sizeof value); }

// ---- channel numbers

// 6,900-byte files: 0..35 analog, 36..41 the function channels 0..5.
constexpr int kOldAnalog6900 = 36;
constexpr int kOldChannels6900 = 42;
// 74,600-byte files: 0..71 analog, 72..95 the function channels 0..23.
constexpr int kOldAnalog74600 = 72;
constexpr int kOldChannels74600 = 96;

// Old function channel 0 becomes channel 204; every old number from the
// first function channel up moves by the same step, modulo 256.
constexpr int Channel6900(int n) { return n < kOldAnalog6900 ? n : (n - 88) & 0xFF; }
constexpr int Channel74600(int n) { return n < kOldAnalog74600 ? n : (n - 124) & 0xFF; }

static_assert(Channel6900(kOldAnalog6900) == kFunctionChannelFirst);
static_assert(Channel74600(kOldAnalog74600) == kFunctionChannelFirst);

// ---- the file being imported

struct OldFile {
    const uint8_t* bytes;
    int version;
    char variant;    // variant letter of a 6,900-byte file (colour layout)
};

// One element of a row.
struct Element {
    const OldFile& file;
    const uint8_t* from;   // its old bytes
    uint8_t* to;           // its setup bytes
    int width;             // old bytes of the element
    int fieldWidth;        // setup bytes of the element
    int index;             // its setup index (the converted number on per-channel rows)
};

using Conversion = void (*)(const Element&);

enum class Index : uint8_t {
    kAsIs,      // element i lands at element i
    kChannel,   // element i is old channel i and lands at its converted number
};

struct ImportRow {
    uint16_t oldOffset;
    uint16_t oldStride;
    uint8_t count;
    uint16_t width;
    uint16_t newOffset;
    uint16_t newStride;
    Index index;
    Conversion convert;
};

// ---- old channel selections and condition records

// 8 bytes: channel c (0..41) is bit c % 16 of the 16-bit half-word c / 16.
ChannelSet Selection6900(const uint8_t* from) {
    ChannelSet set{};
    for (int c = 0; c < kOldChannels6900; ++c) {
        if ((ReadU16(from + 2 * (c / 16)) >> (c % 16)) & 1) ChannelSetAdd(&set, Channel6900(c));
    }
    return set;
}

// 20 bytes: four 32-bit words of channel bits, then the function-channel
// flag and the two pad bytes of the set.
ChannelSet Selection74600(const uint8_t* from) {
    ChannelSet set{};
    for (int c = 0; c < kOldChannels74600; ++c) {
        if ((ReadU32(from + 4 * (c / 32)) >> (c % 32)) & 1) ChannelSetAdd(&set, Channel74600(c));
    }
    set.FunctionFlag = from[16];
    set.Pad[0] = from[17];
    set.Pad[1] = from[18];
    return set;
}

// 48 bytes: the eight head bytes, four 8-byte selections, the two logic words.
ConditionRecord Condition6900(const uint8_t* from) {
    ConditionRecord record{};
    memcpy(&record, from, 8);
    record.Channel = static_cast<uint8_t>(Channel6900(from[3]));
    record.S1Channels = Selection6900(from + 8);
    record.S2Channels = Selection6900(from + 16);
    record.S1BelowChannels = Selection6900(from + 24);
    record.S2BelowChannels = Selection6900(from + 32);
    record.LogicLevels = ReadU32(from + 40);
    record.LogicIgnoreMask = ReadU32(from + 44);
    return record;
}

// 96 bytes: as the 6,900-byte record with 20-byte selections; the channel
// byte already has the current numbering.
ConditionRecord Condition74600(const uint8_t* from) {
    ConditionRecord record{};
    memcpy(&record, from, 8);
    record.S1Channels = Selection74600(from + 8);
    record.S2Channels = Selection74600(from + 28);
    record.S1BelowChannels = Selection74600(from + 48);
    record.S2BelowChannels = Selection74600(from + 68);
    record.LogicLevels = ReadU32(from + 88);
    record.LogicIgnoreMask = ReadU32(from + 92);
    return record;
}

// ---- old values

// Old colour words are 5-bit fields; the 'H' variant packs them one bit
// lower than the others.
uint32_t Scale5(uint32_t word, int shift) { return ((word >> shift) & 31u) * 255u / 31u; }

uint32_t Colour6900(uint32_t old, char variant) {
    const bool packed = variant == 'H';
    return Scale5(old, 0) | Scale5(old, packed ? 5 : 6) << 8 | Scale5(old, packed ? 10 : 11) << 16;
}

// Shunt codes 0..4, ohms; any code above 4 is the 50-ohm shunt.
constexpr float kShuntOhms[] = {0.001f, 0.01f, 0.1f, 1.0f, 10.0f};
constexpr float kShuntAbove4 = 50.0f;

// Old filter codes 4..8 were the filter values themselves; the current
// record keeps the value and marks the filter with 4.
constexpr int kFirstFilterValueCode = 4;
constexpr float kFilterValues[] = {10.0f, 1.0f, 0.1f, 0.01f, 0.01f};
constexpr float kFilterAbove8 = 1.0f;
constexpr uint8_t kFilterValueMarker = 4;

// Power-analysis item kinds (bits 0-3 of an item word): old kinds 3..8
// moved, kind 8 became 3.
constexpr uint8_t kItemKind6900[16] = {0, 1, 2, 4, 5, 6, 7, 8, 3, 9, 10, 11, 12, 13, 14, 15};

// ---- old trace layouts: band count at 0, then per channel the band and two
// further bytes that follow the layout in the setup
constexpr int kOldLayoutBands6900 = 85;
constexpr int kOldLayoutSize6900 = kOldLayoutBands6900 + kOldChannels6900;
constexpr int kOldLayoutBands74600 = 386;
constexpr int kOldLayoutExtraA74600 = 578;
constexpr int kOldLayoutExtraB74600 = 674;
constexpr int kOldLayoutSize74600 = kOldLayoutExtraB74600 + kOldChannels74600;
constexpr int kLayoutExtraA = sizeof(TraceLayout);
constexpr int kLayoutExtraB = kLayoutExtraA + kChannelSlots;
constexpr int kLayoutWithExtras = kLayoutExtraB + kChannelSlots;

static_assert(offsetof(SetupRecord, ChartLayoutExtraA) == offsetof(SetupRecord, ChartLayout) + kLayoutExtraA);
static_assert(offsetof(SetupRecord, ChartLayoutExtraB) == offsetof(SetupRecord, ChartLayout) + kLayoutExtraB);
static_assert(offsetof(SetupRecord, AnalysisLayoutExtraA) == offsetof(SetupRecord, AnalysisLayout) + kLayoutExtraA);
static_assert(offsetof(SetupRecord, AnalysisLayoutExtraB) == offsetof(SetupRecord, AnalysisLayout) + kLayoutExtraB);

// ---- conversions, one per kind of row

void CopyBytes(const Element& e) { memcpy(e.to, e.from, e.width); }

// Up to the first NUL; the rest of the setup field is NUL.
void CopyText(const Element& e) {
    const int limit = e.width < e.fieldWidth ? e.width : e.fieldWidth;
    int length = 0;
    while (length < limit && e.from[length] != 0) ++length;
    memcpy(e.to, e.from, length);
    memset(e.to + length, 0, e.fieldWidth - length);
}

void Zero(const Element& e) { memset(e.to, 0, e.fieldWidth); }
void WidenByte(const Element& e) { WriteU32(e.to, e.from[0]); }
// The 6,900-byte index tables began at entry 10 of the current ones.
void IndexPlus10(const Element& e) { WriteU32(e.to, e.from[0] + 10u); }
void WordTimes10(const Element& e) { WriteU32(e.to, ReadU16(e.from) * 10u); }
void ByteTimes40(const Element& e) { WriteU16(e.to, static_cast<uint16_t>(e.from[0] * 40)); }
void ByteToFloat(const Element& e) { WriteF32(e.to, static_cast<float>(e.from[0])); }
void WordToFloat(const Element& e) { WriteF32(e.to, static_cast<float>(ReadU16(e.from))); }
void FloatTimes10(const Element& e) { WriteF32(e.to, ReadF32(e.from) * 10.0f); }
void ColourWord6900(const Element& e) { WriteU32(e.to, Colour6900(ReadU32(e.from), e.file.variant)); }
void ChannelByte6900(const Element& e) { e.to[0] = static_cast<uint8_t>(Channel6900(e.from[0])); }

void ShuntCode6900(const Element& e) {
    const uint8_t code = e.from[0];
    WriteF32(e.to, code < std::size(kShuntOhms) ? kShuntOhms[code] : kShuntAbove4);
}

void FilterCode6900(const Element& e) {
    const uint8_t code = e.from[0];
    if (code < kFirstFilterValueCode) {
        e.to[0] = code;
        return;
    }
    const size_t n = code - kFirstFilterValueCode;
    const float value = n < std::size(kFilterValues) ? kFilterValues[n] : kFilterAbove8;
    e.to[0] = kFilterValueMarker;
    gSetup.filter[e.index] = value;
    gSetup.ChannelSpare[e.index] = value;
}

void ItemWord6900(const Element& e) {
    const uint32_t word = ReadU32(e.from);
    WriteU32(e.to, (word & ~0xFu) | kItemKind6900[word & 0xFu]);
}

void WriteSet(uint8_t* to, const ChannelSet& set) { memcpy(to, &set, sizeof set); }
void WriteCondition(uint8_t* to, const ConditionRecord& record) { memcpy(to, &record, sizeof record); }

void Selection6900Row(const Element& e) { WriteSet(e.to, Selection6900(e.from)); }
void Selection74600Row(const Element& e) { WriteSet(e.to, Selection74600(e.from)); }
void Condition6900Row(const Element& e) { WriteCondition(e.to, Condition6900(e.from)); }
void Condition74600Row(const Element& e) { WriteCondition(e.to, Condition74600(e.from)); }

// The flag and the logic-channel bytes of the 6,900-byte format lie
// elsewhere in the file.
constexpr int kFunctionFlag6900 = 6;
constexpr int kLogicChannelCount6900 = 4004;
constexpr int kLogicEnabled6900 = 4005;

ChannelSet FlaggedSelection6900(const Element& e) {
    ChannelSet set = Selection6900(e.from);
    set.FunctionFlag = e.file.bytes[kFunctionFlag6900];
    set.Pad[0] = e.file.bytes[kLogicEnabled6900];
    set.Pad[1] = e.file.bytes[kLogicChannelCount6900];
    return set;
}

void RecordedChannels6900(const Element& e) { WriteSet(e.to, FlaggedSelection6900(e)); }

void SpareChannelSets6900(const Element& e) {
    const ChannelSet set = FlaggedSelection6900(e);
    WriteSet(e.to, set);
    if (set.FunctionFlag != 1) return;
    for (ChannelSet& spare : gSetup.SpareChannelSets) spare = set;
}

// Format versions above 18 keep the pre-trigger length as a 32-bit word.
constexpr int kPreTriggerWordVersion = 19;
constexpr int kPreTriggerWord6900 = 6792;

void PreTrigger6900(const Element& e) {
    const bool word = e.file.version >= kPreTriggerWordVersion;
    WriteU32(e.to, word ? ReadU32(e.file.bytes + kPreTriggerWord6900) : ReadU16(e.from));
}

void ReadoutCount6900(const Element& e) {
    e.to[0] = e.from[0];
    if (e.from[0] != 0) gSetup.Reserved21108 = 1;
}

void Layout6900(const Element& e) {
    e.to[offsetof(TraceLayout, BandCount)] = e.from[0];
    for (int k = 0; k < kOldChannels6900; ++k) {
        const int c = Channel6900(k);
        e.to[offsetof(TraceLayout, Band) + c] = e.from[kOldLayoutBands6900 + k];
        e.to[kLayoutExtraA + c] = 0;
        e.to[kLayoutExtraB + c] = 0;
    }
}

void Layout74600(const Element& e) {
    e.to[offsetof(TraceLayout, BandCount)] = e.from[0];
    for (int k = 0; k < kOldChannels74600; ++k) {
        const int c = Channel74600(k);
        e.to[offsetof(TraceLayout, Band) + c] = e.from[kOldLayoutBands74600 + k];
        e.to[kLayoutExtraA + c] = e.from[kOldLayoutExtraA74600 + k];
        e.to[kLayoutExtraB + c] = e.from[kOldLayoutExtraB74600 + k];
    }
}

// 112 bytes: kind, option, count, a reserved byte, the 32-bit word, then the
// condition record at 8; the same positions in the setup's trigger section.
constexpr int kOldTriggerBlock = 112;
constexpr int kTriggerCondition = 8;
constexpr int kTriggerSection = 168;
static_assert(offsetof(SetupRecord, StartCondition) == offsetof(SetupRecord, StartTriggerKind) + kTriggerCondition);
static_assert(offsetof(SetupRecord, StopCondition) == offsetof(SetupRecord, StopTriggerKind) + kTriggerCondition);
static_assert(offsetof(SetupRecord, SlopePeriodIndex) == offsetof(SetupRecord, StartTriggerKind) + 4);
static_assert(offsetof(SetupRecord, StopTriggerWord) == offsetof(SetupRecord, StopTriggerKind) + 4);

void TriggerBlock74600(const Element& e) {
    memcpy(e.to, e.from, 3);
    memcpy(e.to + 4, e.from + 4, 4);
    WriteCondition(e.to + kTriggerCondition, Condition74600(e.from + kTriggerCondition));
}

// ---- the tables

#define AT(field) static_cast<uint16_t>(offsetof(SetupRecord, field))
// Offset and width of a whole field, and of one element of an array field.
#define FIELD(field) AT(field), static_cast<uint16_t>(sizeof(gSetup.field))
#define EACH(field) AT(field), static_cast<uint16_t>(sizeof(gSetup.field[0]))

constexpr Index kAsIs = Index::kAsIs;
constexpr Index kChannel = Index::kChannel;

constexpr int kVariantLetter6900 = 5498;
constexpr uint16_t kAnalysis6900 = 5500;   // the power-analysis block
constexpr uint16_t B6 = kAnalysis6900;

// j: old analog channel (36), k: old channel (42), l: old function channel (6).
constexpr ImportRow k6900Rows[] = {
    // old offset, old stride, count, old width, setup offset, setup width, index, conversion
    {2, 0, 1, 4, AT(TemplateMode), 4, kAsIs, CopyBytes},   // ... SaveOption, AcquisitionModeOn, RecordToFile
    {7, 0, 1, 1, FIELD(PeakHysteresis), kAsIs, CopyBytes},
    {8, 0, 1, 8, FIELD(RecordedChannels), kAsIs, RecordedChannels6900},
    {16, 0, 1, 8, EACH(SpareChannelSets), kAsIs, SpareChannelSets6900},
    {24, 1, 36, 1, EACH(ChannelType), kAsIs, CopyBytes},
    {60, 1, 36, 1, EACH(SubKind), kAsIs, CopyBytes},
    {96, 1, 36, 1, EACH(VerticalSensitivity), kAsIs, CopyBytes},
    {132, 1, 36, 1, EACH(shunt), kAsIs, ShuntCode6900},
    {168, 1, 36, 1, EACH(ptWires), kAsIs, CopyBytes},
    {240, 1, 36, 1, EACH(thermocouple), kAsIs, CopyBytes},
    {276, 1, 36, 1, EACH(compensationSF), kAsIs, CopyBytes},
    {312, 1, 36, 1, EACH(temperatureUnit), kAsIs, CopyBytes},
    {348, 1, 36, 1, EACH(filtreEnable), kAsIs, FilterCode6900},
    {384, 1, 36, 1, EACH(function), kAsIs, CopyBytes},
    {420, 4, 42, 4, EACH(range), kChannel, CopyBytes},
    {588, 4, 42, 4, EACH(zeroPosition), kChannel, CopyBytes},
    {756, 4, 42, 4, EACH(coeffFoncA), kChannel, CopyBytes},
    {924, 4, 42, 4, EACH(coeffFoncB), kChannel, CopyBytes},
    {1092, 4, 42, 4, EACH(coeffFoncC), kChannel, CopyBytes},
    {1260, 4, 42, 4, EACH(coeffFoncD), kChannel, CopyBytes},
    {1428, 1, 42, 1, EACH(positionEcran), kChannel, CopyBytes},
    {1470, 1, 42, 1, EACH(thickness), kChannel, CopyBytes},
    {1512, 4, 42, 4, EACH(color), kChannel, ColourWord6900},
    {1680, 1, 42, 1, EACH(ChannelTraceHeight), kChannel, CopyBytes},
    {1764, 27, 42, 27, EACH(ChannelName), kChannel, CopyText},
    {2898, 7, 42, 7, EACH(UnitText), kChannel, CopyText},
    {3234, 1, 42, 1, EACH(formatISO), kChannel, CopyBytes},
    {3276, 8, 42, 4, AT(Thresholds[0].S1), 8, kChannel, CopyBytes},
    {3280, 8, 42, 4, AT(Thresholds[0].S2), 8, kChannel, CopyBytes},
    {3612, 2, 42, 1, AT(ThresholdEnables[0].S1Enable), 2, kChannel, CopyBytes},
    {3613, 2, 42, 1, AT(ThresholdEnables[0].S2Enable), 2, kChannel, CopyBytes},
    // function-channel sources keep their old numbers
    {3696, 1, 6, 1, EACH(func_chX), kAsIs, CopyBytes},
    {3702, 1, 6, 1, EACH(func_chY), kAsIs, CopyBytes},
    {3708, 1, 6, 1, EACH(func_operation), kAsIs, CopyBytes},
    {3714, 0, 1, 1, FIELD(StartTriggerKind), kAsIs, CopyBytes},
    {3715, 0, 1, 1, FIELD(StopTriggerKind), kAsIs, CopyBytes},
    {3716, 0, 1, 48, FIELD(StartCondition), kAsIs, Condition6900Row},
    {3772, 0, 1, 48, FIELD(StopCondition), kAsIs, Condition6900Row},
    {3828, 0, 1, 1, FIELD(StartTriggerOption), kAsIs, CopyBytes},
    {3829, 0, 1, 1, FIELD(StopTriggerOption), kAsIs, CopyBytes},
    {3830, 0, 1, 1, FIELD(StopTriggerCount), kAsIs, CopyBytes},
    {3764, 0, 1, 1, FIELD(StartDateTime[kDateTimeHour]), kAsIs, CopyBytes},
    {3765, 0, 1, 1, FIELD(StartDateTime[kDateTimeMinute]), kAsIs, CopyBytes},
    {3766, 0, 1, 1, FIELD(StartDateTime[kDateTimeSecond]), kAsIs, CopyBytes},
    {3768, 0, 1, 1, FIELD(StartDateTime[kDateTimeMonth]), kAsIs, CopyBytes},
    {3769, 0, 1, 1, FIELD(StartDateTime[kDateTimeDay]), kAsIs, CopyBytes},
    {3770, 0, 1, 1, FIELD(StartDateTime[kDateTimeYear]), kAsIs, CopyBytes},
    {3820, 0, 1, 1, FIELD(StopDateTime[kDateTimeHour]), kAsIs, CopyBytes},
    {3821, 0, 1, 1, FIELD(StopDateTime[kDateTimeMinute]), kAsIs, CopyBytes},
    {3822, 0, 1, 1, FIELD(StopDateTime[kDateTimeSecond]), kAsIs, CopyBytes},
    {3824, 0, 1, 1, FIELD(StopDateTime[kDateTimeMonth]), kAsIs, CopyBytes},
    {3825, 0, 1, 1, FIELD(StopDateTime[kDateTimeDay]), kAsIs, CopyBytes},
    {3826, 0, 1, 1, FIELD(StopDateTime[kDateTimeYear]), kAsIs, CopyBytes},
    {3831, 0, 1, 1, FIELD(SlopePeriodIndex), kAsIs, IndexPlus10},
    {3832, 0, 1, 1, FIELD(ChartStopKind), kAsIs, CopyBytes},
    {3833, 0, 1, 1, FIELD(Rearm), kAsIs, CopyBytes},
    {3835, 0, 1, 1, FIELD(FileSizeMode), kAsIs, CopyBytes},
    {3836, 0, 1, 1, FIELD(FileSizeUnit), kAsIs, CopyBytes},
    {3837, 0, 1, 1, FIELD(SaveInDirectMode), kAsIs, CopyBytes},
    {3838, 0, 1, 2, FIELD(FileSizeLimit), kAsIs, WordToFloat},
    {3840, 0, 1, 1, FIELD(NumericMode), kAsIs, CopyBytes},
    {3841, 0, 1, 1, FIELD(ChartSpeedIndex), kAsIs, WidenByte},
    {3842, 0, 1, 1, FIELD(SamplingPeriodIndex), kAsIs, WidenByte},
    {3843, 0, 1, 1, FIELD(ChartSpeedOption), kAsIs, CopyBytes},
    {3844, 0, 1, 1, FIELD(ExternalClock), kAsIs, CopyBytes},
    {3845, 0, 1, 1, FIELD(SpeedIndex), kAsIs, IndexPlus10},
    {3846, 0, 1, 1, FIELD(SamplingSpeedIndex), kAsIs, IndexPlus10},
    {3847, 0, 1, 12, AT(MemoryBlocks), 12, kAsIs, CopyBytes},   // ... GridOption
    {3859, 0, 1, kOldLayoutSize6900, AT(ChartLayout), kLayoutWithExtras, kAsIs, Layout6900},
    {3987, 0, 1, 7, AT(AnnotationInterval), 7, kAsIs, CopyBytes},   // ... AnnotationType
    {3994, 0, 1, 1, FIELD(DisplayTimeBaseIndex), kAsIs, IndexPlus10},
    {3996, 0, 1, 1, FIELD(ViewOption), kAsIs, CopyBytes},
    {3997, 0, 1, 1, FIELD(ShowBoundary), kAsIs, CopyBytes},
    {3998, 0, 1, 1, FIELD(BoundaryMultiple), kAsIs, CopyBytes},
    {4000, 0, 1, 4, AT(DisplayTriggerChannel), 4, kAsIs, CopyBytes},   // ... DisplayTriggerPosition
    {4006, 0, 1, 1, FIELD(LogicTraceHeight), kAsIs, ByteTimes40},
    {4007, 0, 1, 1, FIELD(LogicPosition), kAsIs, CopyBytes},
    {4008, 0, 1, 1, FIELD(ReadoutCount), kAsIs, ReadoutCount6900},
    {4009, 2, 5, 1, AT(ReadoutRows[0].Channel), 2, kAsIs, ChannelByte6900},
    {4010, 2, 5, 1, AT(ReadoutRows[0].MeasurementKind), 2, kAsIs, CopyBytes},
    {4019, 0, 1, 1, FIELD(ChartStartMode), kAsIs, CopyBytes},
    {4020, 0, 1, 48, FIELD(ChartCondition), kAsIs, Condition6900Row},
    {4068, 1, 4, 1, EACH(AlarmKind), kAsIs, CopyBytes},
    {4072, 48, 4, 48, EACH(AlarmCondition), kAsIs, Condition6900Row},
    {4264, 4, 4, 4, AT(BackgroundColour), 4, kAsIs, ColourWord6900},   // ... GridColour, CursorColour, TemplateColour
    {4280, 0, 1, 5, AT(TimeAxisAbsolute), 5, kAsIs, CopyBytes},        // ... RecordingMedium
    {4411, 0, 1, 256, FIELD(RecordFolder), kAsIs, CopyText},
    {4667, 0, 1, 1, FIELD(AnalysisMode), kAsIs, CopyBytes},
    {4942, 0, 1, 1, FIELD(CursorOption), kAsIs, CopyBytes},
    {4943, 0, 1, 1, FIELD(NumericTimeBaseIndex), kAsIs, IndexPlus10},
    {4944, 0, 1, 2, FIELD(PulsesPerMm), kAsIs, CopyBytes},
    {4946, 0, 1, 3, AT(DisableTrigger), 3, kAsIs, CopyBytes},   // ... TimeBaseFromChart, EditionPanelMode
    {4949, 0, 1, 1, FIELD(NumericDisplay), kAsIs, CopyBytes},
    {4956, 0, 1, 2, FIELD(FilePreTriggerLength), kAsIs, PreTrigger6900},
    {4958, 0, 1, 2, AT(SparePercent), 4, kAsIs, WordTimes10},   // 32 bits over the two bytes after it
    {4976, 0, 1, 8, FIELD(DisplayedChannels), kAsIs, Selection6900Row},
    {4984, 4, 16, 4, EACH(LogicColour), kAsIs, ColourWord6900},
    {5048, 20, 16, 20, EACH(LogicName), kAsIs, CopyText},
    {5368, 0, 1, 128, AT(EditionText), 128, kAsIs, CopyBytes},
    {5496, 0, 1, 1, FIELD(ChartBandOption), kAsIs, CopyBytes},
    {5497, 0, 1, 1, FIELD(LogicBandOption), kAsIs, CopyBytes},
    // The power-analysis block had one input group: it fills groups 0..2.
    {B6 + 4, 0, 3, 1, EACH(VoltageInputMode), kAsIs, CopyBytes},
    {B6 + 5, 0, 3, 1, EACH(CurrentInputMode), kAsIs, CopyBytes},
    {B6 + 6, 0, 3, 1, EACH(VtRatioUnit), kAsIs, CopyBytes},
    {B6 + 7, 0, 3, 1, EACH(NominalVoltageUnit), kAsIs, CopyBytes},
    {B6 + 8, 0, 3, 1, EACH(NominalCurrentUnit), kAsIs, CopyBytes},
    {B6 + 10, 0, 3, 1, EACH(CtPrimaryUnit), kAsIs, CopyBytes},
    {B6 + 11, 0, 3, 1, EACH(CtSecondaryUnit), kAsIs, CopyBytes},
    {B6 + 24, 0, 3, 2, EACH(VtRatio), kAsIs, WordToFloat},
    {B6 + 26, 0, 3, 2, EACH(NominalVoltage), kAsIs, WordToFloat},
    {B6 + 28, 0, 3, 2, EACH(NominalCurrent), kAsIs, WordToFloat},
    {B6 + 32, 0, 3, 2, EACH(CtPrimary), kAsIs, WordToFloat},
    {B6 + 23, 0, 3, 1, EACH(CtSecondary), kAsIs, ByteToFloat},
    {B6 + 30, 0, 1, 2, AT(SpareTextsLead), 4, kAsIs, WordToFloat},   // a float over the first bytes of SpareTexts
    {B6 + 80, 4, 6, 4, EACH(PhaseColours), kAsIs, ColourWord6900},
    {0, 0, 2, 0, FIELD(Reserved21127), kAsIs, Zero},   // and NominalFrequency
    {B6 + 12, 0, 1, 1, FIELD(NetworkType), kAsIs, CopyBytes},
    {B6 + 2, 0, 1, 1, FIELD(ConnectionVariant), kAsIs, CopyBytes},
    {B6 + 3, 0, 1, 1, FIELD(AnalysisItemCount), kAsIs, CopyBytes},
    {B6 + 14, 0, 1, 1, FIELD(PeriodsPerWindow), kAsIs, CopyBytes},
    {B6 + 15, 0, 1, 4, FIELD(ViewOptions), kAsIs, CopyBytes},
    {B6 + 20, 0, 1, 1, FIELD(HarmonicSource), kAsIs, CopyBytes},
    {B6 + 21, 0, 1, 1, FIELD(HarmonicInput), kAsIs, CopyBytes},
    {B6 + 22, 0, 1, 1, FIELD(HarmonicRank), kAsIs, CopyBytes},
    {B6 + 38, 0, 1, 1, FIELD(Reserved21137[1]), kAsIs, CopyBytes},
    // item colour words from byte 23,164: word 0 is ModbusPort, put back by the importer
    {B6 + 208, 4, 24, 4, AT(ModbusPort), 4, kAsIs, ColourWord6900},
    {B6 + 112, 4, 24, 4, EACH(ItemDescriptors), kAsIs, ItemWord6900},
    {B6 + 376, 4, 24, 4, EACH(ItemWindowLow), kAsIs, FloatTimes10},
    {B6 + 472, 4, 24, 4, EACH(ItemWindowHigh), kAsIs, FloatTimes10},
    {B6 + 568, 0, 1, kOldLayoutSize6900, AT(AnalysisLayout), kLayoutWithExtras, kAsIs, Layout6900},
    {6528, 0, 1, 8, FIELD(ChartChannels), kAsIs, Selection6900Row},
    {6536, 0, 1, 1, FIELD(StreamWord), kAsIs, IndexPlus10},
    {6537, 0, 1, 1, FIELD(SpeedCheckOption), kAsIs, CopyBytes},
    {6538, 0, 1, 14, AT(StreamFileName), 14, kAsIs, CopyBytes},
    {6552, 0, 1, 14, AT(RecordFilePrefix), 14, kAsIs, CopyBytes},
    {6566, 0, 1, 1, FIELD(HarmonicExportOn), kAsIs, CopyBytes},
    {6567, 0, 1, 1, FIELD(ChartLengthLimit), kAsIs, CopyBytes},
    {6640, 0, 1, 1, FIELD(ChartOption), kAsIs, CopyBytes},
    {6646, 0, 1, 1, FIELD(Reserved20337[0]), kAsIs, CopyBytes},
    {6647, 0, 1, 1, FIELD(NewWindow), kAsIs, CopyBytes},
    {6648, 1, 6, 1, EACH(FunctionCopyMode), kAsIs, CopyBytes},
    {6654, 1, 6, 1, EACH(FunctionUnitChoice), kAsIs, CopyBytes},
    {6660, 0, 1, 1, FIELD(Reserved20290[0]), kAsIs, CopyBytes},
    {6661, 0, 1, 1, FIELD(Reserved20113[0]), kAsIs, CopyBytes},
    {6662, 0, 1, 1, FIELD(Reserved22898[0]), kAsIs, CopyBytes},
    {6300, 1, 36, 1, EACH(SamplingPeriodCode), kAsIs, CopyBytes},
    {6336, 1, 36, 1, EACH(ChannelSpareSwitch), kAsIs, CopyBytes},
    {6372, 2, 36, 2, EACH(ChannelOffset), kAsIs, CopyBytes},
    {6444, 2, 42, 2, EACH(SpareChannelWords), kChannel, CopyBytes},
    {6568, 2, 36, 2, EACH(ptResistance), kAsIs, WordToFloat},
};

constexpr uint16_t kAnalysis74600 = 14276;   // the power-analysis block, laid out as the setup from NetworkType
constexpr uint16_t B7 = kAnalysis74600;

// j: old analog channel (72), k: old channel (96), l: old function channel (24).
// Start and stop date and time are not taken from these files.
constexpr ImportRow k74600Rows[] = {
    // old offset, old stride, count, old width, setup offset, setup width, index, conversion
    {66, 0, 1, 7, AT(TemplateMode), 7, kAsIs, CopyBytes},   // ... PeakHysteresis and two reserved bytes
    {76, 0, 1, 20, FIELD(RecordedChannels), kAsIs, Selection74600Row},   // with LogicEnabled, LogicChannelCount
    {96, 20, 4, 20, EACH(SpareChannelSets), kAsIs, Selection74600Row},
    {176, 1, 72, 1, EACH(ChannelType), kAsIs, CopyBytes},
    {248, 1, 72, 1, EACH(SubKind), kAsIs, CopyBytes},
    {320, 1, 72, 1, EACH(VerticalSensitivity), kAsIs, CopyBytes},
    {392, 4, 72, 4, EACH(shunt), kAsIs, CopyBytes},
    {680, 1, 72, 1, EACH(ptWires), kAsIs, CopyBytes},
    {752, 1, 72, 1, EACH(thermocouple), kAsIs, CopyBytes},
    {824, 1, 72, 1, EACH(compensationSF), kAsIs, CopyBytes},
    {896, 1, 72, 1, EACH(temperatureUnit), kAsIs, CopyBytes},
    {968, 1, 72, 1, EACH(filtreEnable), kAsIs, CopyBytes},
    {1040, 4, 72, 4, EACH(ChannelSpare), kAsIs, CopyBytes},
    {1328, 4, 72, 4, EACH(filter), kAsIs, CopyBytes},
    {1616, 1, 72, 1, EACH(function), kAsIs, CopyBytes},
    {1688, 4, 96, 4, EACH(range), kChannel, CopyBytes},
    {2072, 4, 96, 4, EACH(zeroPosition), kChannel, CopyBytes},
    {2456, 4, 96, 4, EACH(coeffFoncA), kChannel, CopyBytes},
    {2840, 4, 96, 4, EACH(coeffFoncB), kChannel, CopyBytes},
    {3224, 4, 96, 4, EACH(coeffFoncC), kChannel, CopyBytes},
    {3608, 4, 96, 4, EACH(coeffFoncD), kChannel, CopyBytes},
    {3992, 1, 96, 1, EACH(positionEcran), kChannel, CopyBytes},
    {4088, 1, 96, 1, EACH(thickness), kChannel, CopyBytes},
    {4184, 4, 96, 4, EACH(color), kChannel, CopyBytes},   // colour words already in the current layout
    {4568, 1, 96, 1, EACH(ChannelTraceHeight), kChannel, CopyBytes},
    {4664, 1, 96, 1, EACH(SpareChannelBytesA), kChannel, CopyBytes},
    {4760, 1, 72, 1, EACH(SamplingPeriodCode), kAsIs, CopyBytes},
    {4832, 1, 72, 1, EACH(ChannelSpareSwitch), kAsIs, CopyBytes},
    {4904, 2, 72, 2, EACH(ChannelOffset), kAsIs, CopyBytes},
    {5048, 2, 72, 2, EACH(SpareChannelWords), kAsIs, CopyBytes},
    {5240, 2, 72, 2, EACH(ptResistance), kAsIs, WordToFloat},
    {5384, 1, 96, 1, EACH(SpareChannelBytesB), kChannel, CopyBytes},
    {5480, 27, 96, 27, EACH(ChannelName), kChannel, CopyText},
    {8072, 7, 96, 7, EACH(UnitText), kChannel, CopyText},
    {8744, 1, 96, 1, EACH(SpareChannelBytesC), kChannel, CopyBytes},
    {8840, 1, 96, 1, EACH(formatISO), kChannel, CopyBytes},
    {8936, 8, 96, 4, AT(Thresholds[0].S1), 8, kChannel, CopyBytes},
    {8940, 8, 96, 4, AT(Thresholds[0].S2), 8, kChannel, CopyBytes},
    {9704, 2, 96, 1, AT(ThresholdEnables[0].S1Enable), 2, kChannel, CopyBytes},
    {9705, 2, 96, 1, AT(ThresholdEnables[0].S2Enable), 2, kChannel, CopyBytes},
    {9896, 1, 24, 1, EACH(func_chX), kAsIs, CopyBytes},
    {9920, 1, 24, 1, EACH(func_chY), kAsIs, CopyBytes},
    {9944, 1, 24, 1, EACH(func_operation), kAsIs, CopyBytes},
    {13453, 1, 24, 1, EACH(FunctionCopyMode), kAsIs, CopyBytes},
    {13477, 1, 24, 1, EACH(FunctionUnitChoice), kAsIs, CopyBytes},
    {9968, 0, 1, kOldTriggerBlock, AT(StartTriggerKind), kTriggerSection, kAsIs, TriggerBlock74600},
    {10080, 0, 1, kOldTriggerBlock, AT(StopTriggerKind), kTriggerSection, kAsIs, TriggerBlock74600},
    {10192, 0, 1, 1, FIELD(ChartStopKind), kAsIs, CopyBytes},
    {10193, 0, 1, 1, FIELD(Rearm), kAsIs, CopyBytes},
    {10450, 0, 1, 10, AT(Reserved18114), 10, kAsIs, CopyBytes},   // PeriodicRestart, RestartInterval
    {10460, 0, 1, 4, FIELD(FileSizeLimit), kAsIs, CopyBytes},
    {10467, 0, 1, 1, FIELD(SaveInDirectMode), kAsIs, CopyBytes},
    {10468, 0, 1, 1, FIELD(FileSizeMode), kAsIs, CopyBytes},
    {10469, 0, 1, 1, FIELD(FileSizeUnit), kAsIs, CopyBytes},
    {10472, 0, 1, 1, FIELD(NumericMode), kAsIs, CopyBytes},
    {10476, 0, 1, 4, FIELD(ChartSpeedIndex), kAsIs, CopyBytes},
    {10480, 0, 1, 4, FIELD(SamplingPeriodIndex), kAsIs, CopyBytes},
    {10484, 0, 1, 1, FIELD(ChartSpeedOption), kAsIs, CopyBytes},
    {10485, 0, 1, 1, FIELD(ExternalClock), kAsIs, CopyBytes},
    {10488, 0, 1, 4, FIELD(SpeedIndex), kAsIs, CopyBytes},
    {10492, 0, 1, 4, FIELD(SamplingSpeedIndex), kAsIs, CopyBytes},
    {10496, 0, 1, 4, FIELD(Reserved18156), kAsIs, CopyBytes},
    {10500, 0, 1, 12, AT(MemoryBlocks), 12, kAsIs, CopyBytes},   // ... GridOption
    {10512, 0, 1, kOldLayoutSize74600, AT(ChartLayout), kLayoutWithExtras, kAsIs, Layout74600},
    {11282, 0, 1, 10, AT(Reserved18908), 10, kAsIs, CopyBytes},   // ... AnnotationType
    {11292, 0, 1, 4, FIELD(DisplayTimeBaseIndex), kAsIs, CopyBytes},
    {11296, 0, 1, 10, AT(ViewOption), 10, kAsIs, CopyBytes},      // ... DisplayTriggerPosition
    {11306, 0, 1, 2, FIELD(LogicTraceHeight), kAsIs, CopyBytes},
    {11308, 0, 1, 1, FIELD(LogicPosition), kAsIs, CopyBytes},
    {11309, 0, 1, 1, FIELD(ChartStartMode), kAsIs, CopyBytes},
    {11312, 0, 1, 96, FIELD(ChartCondition), kAsIs, Condition74600Row},
    {11408, 1, 4, 1, EACH(AlarmKind), kAsIs, CopyBytes},
    {11416, 96, 4, 96, EACH(AlarmCondition), kAsIs, Condition74600Row},
    {11992, 1, 4, 1, EACH(Reserved20068), kAsIs, CopyBytes},
    {12000, 4, 4, 4, AT(BackgroundColour), 4, kAsIs, CopyBytes},   // ... TemplateColour
    {12016, 0, 1, 5, AT(TimeAxisAbsolute), 5, kAsIs, CopyBytes},   // ... RecordingMedium
    {12021, 0, 1, 256, FIELD(RecordFolder), kAsIs, CopyText},
    {12277, 0, 1, 1, FIELD(PlotBmpFile), kAsIs, CopyBytes},
    {12278, 0, 1, 256, FIELD(BmpFolder), kAsIs, CopyText},
    {12534, 0, 1, 1, FIELD(Reserved20102), kAsIs, CopyBytes},
    {12551, 0, 1, 1, FIELD(CursorOption), kAsIs, CopyBytes},
    {12552, 0, 1, 4, FIELD(NumericTimeBaseIndex), kAsIs, CopyBytes},
    {12556, 0, 1, 2, FIELD(PulsesPerMm), kAsIs, CopyBytes},
    {12558, 0, 1, 4, AT(DisableTrigger), 4, kAsIs, CopyBytes},   // ... and byte 20,113
    {12564, 0, 1, 4, FIELD(FilePreTriggerLength), kAsIs, CopyBytes},
    {12568, 0, 1, 4, AT(SparePercent), 4, kAsIs, CopyBytes},     // and the two bytes after it
    {12572, 0, 1, 20, FIELD(DisplayedChannels), kAsIs, Selection74600Row},
    {12592, 4, 32, 4, EACH(LogicColour), kAsIs, CopyBytes},
    {12720, 21, 32, 20, EACH(LogicName), kAsIs, CopyText},
    {13392, 0, 1, 3, AT(ChartBandOption), 3, kAsIs, CopyBytes},   // ... and byte 20,290
    {13396, 0, 1, 20, FIELD(ChartChannels), kAsIs, Selection74600Row},
    {13416, 0, 1, 4, FIELD(StreamWord), kAsIs, CopyBytes},
    {13420, 0, 1, 1, FIELD(SpeedCheckOption), kAsIs, CopyBytes},
    {13421, 0, 1, 1, FIELD(Reserved20333), kAsIs, CopyBytes},
    {13449, 0, 1, 4, AT(HarmonicExportOn), 4, kAsIs, CopyBytes},   // ... and byte 20,337
    {13504, 0, 1, 124, AT(VoltageInputMode), 124, kAsIs, CopyBytes},  // the power-analysis options up to 20,463
    {13632, 0, 1, 1, FIELD(SpareTextsLead), kAsIs, CopyBytes},
    {13633, 124, 5, 124, EACH(SpareTexts), kAsIs, CopyBytes},
    {16216, 4, 5, 4, EACH(MarkerColour), kAsIs, CopyBytes},
    {14260, 0, 1, 1, FIELD(Reserved21108), kAsIs, CopyBytes},
    {14261, 0, 1, 1, FIELD(ReadoutCount), kAsIs, CopyBytes},
    {14262, 2, 6, 2, EACH(ReadoutRows), kAsIs, CopyBytes},   // the sixth row is SixthReadoutRow
    {14274, 0, 1, 1, FIELD(AnalysisMode), kAsIs, CopyBytes},
    {B7, 0, 1, 15, AT(NetworkType), 15, kAsIs, CopyBytes},   // ... byte 21,138
    {B7 + 20, 4, 61, 4, EACH(ItemDescriptors), kAsIs, CopyBytes},
    {B7 + 264, 4, 61, 4, EACH(ItemWindowLow), kAsIs, CopyBytes},
    {B7 + 508, 4, 61, 4, EACH(ItemWindowHigh), kAsIs, CopyBytes},
    {B7 + 1522, 0, 1, 1, FIELD(AnalysisSpareByte), kAsIs, CopyBytes},
    {B7 + 752, 0, 1, kOldLayoutSize74600, AT(AnalysisLayout), kLayoutWithExtras, kAsIs, Layout74600},
    {15800, 0, 1, 5, AT(AnalysisExtra.BytesB[2]), 5, kAsIs, CopyBytes},   // bytes 22,630-22,634
    {15808, 0, 1, 4, FIELD(AnalysisExtra.FloatC), kAsIs, CopyBytes},
    {15820, 0, 1, 4, FIELD(AnalysisExtra.FloatA), kAsIs, CopyBytes},
    {15824, 0, 1, 4, FIELD(AnalysisExtra.FloatB), kAsIs, CopyBytes},
    {15812, 0, 1, 1, FIELD(AnalysisExtra.BytesC[0]), kAsIs, CopyBytes},
    {15813, 0, 1, 1, FIELD(AnalysisExtra.BytesC[1]), kAsIs, CopyBytes},
    {15814, 0, 1, 3, FIELD(AnalysisExtra.BytesA), kAsIs, CopyBytes},
    {15828, 0, 1, 1, FIELD(AnalysisExtra.BytesB[0]), kAsIs, CopyBytes},
    {15829, 0, 1, 1, FIELD(AnalysisExtra.BytesB[1]), kAsIs, CopyBytes},
    {15830, 0, 1, 256, FIELD(EditionText), kAsIs, CopyBytes},
    {16086, 0, 1, 1, FIELD(Reserved22898[0]), kAsIs, CopyBytes},
    {16212, 0, 1, 1, FIELD(Reserved22898[1]), kAsIs, CopyBytes},
    {16213, 0, 1, 1, FIELD(Reserved22898[2]), kAsIs, CopyBytes},
    {16087, 0, 1, 124, FIELD(SpareFileText), kAsIs, CopyText},
    {16484, 0, 1, 1, FIELD(Reserved22902[5]), kAsIs, CopyBytes},   // byte 22,907
    {16485, 0, 1, 1, FIELD(Reserved22902[6]), kAsIs, CopyBytes},   // byte 22,908
    {16236, 0, 1, 26, FIELD(SpareName), kAsIs, CopyText},
    {16263, 0, 1, 26, FIELD(BmpFileName), kAsIs, CopyText},
    {16290, 0, 1, 22, FIELD(StreamFileName), kAsIs, CopyText},
    {16314, 0, 1, 22, FIELD(RecordFilePrefix), kAsIs, CopyText},
    {16340, 4, 36, 4, EACH(PhaseColours), kAsIs, CopyBytes},
    {16486, 2, 4, 2, EACH(SpareWordsB), kAsIs, CopyBytes},
    {16496, 20, 3, 20, AT(ShownItems), sizeof(ChannelSet), kAsIs, Selection74600Row},   // ... AnalysisChannels3
    {16800, 0, 1, 1, FIELD(SpareByteB), kAsIs, CopyBytes},
    {16801, 0, 1, 1, FIELD(SpareBytesB[0]), kAsIs, CopyBytes},
    {16802, 0, 1, 1, FIELD(SpareBytesB[1]), kAsIs, CopyBytes},
    // item colour words from byte 23,164: word 0 is ModbusPort, put back by the importer
    {16556, 4, 61, 4, AT(ModbusPort), 4, kAsIs, CopyBytes},
    {16992, 0, 1, 1, FIELD(DisplayView), kAsIs, CopyBytes},   // the low byte of an old 32-bit word
};

#undef EACH
#undef FIELD
#undef AT

// Every row reads inside the bytes its importer is given and writes inside
// the setup record; per-channel rows land inside the 244-channel arrays.
template <size_t N>
constexpr bool RowsFit(const ImportRow (&rows)[N], size_t readSize, int (*channel)(int)) {
    for (const ImportRow& row : rows) {
        if (row.count == 0) return false;
        const size_t lastOld = row.oldOffset + (row.count - 1) * row.oldStride + row.width;
        if (lastOld > readSize) return false;
        int last = row.count - 1;
        if (row.index == Index::kChannel) {
            for (int k = 0; k < row.count; ++k) last = channel(k) > last ? channel(k) : last;
            if (last >= kChannelSlots) return false;
        }
        const size_t lastNew = row.newOffset + (last + 1) * row.newStride;
        if (lastNew > sizeof(SetupRecord)) return false;
    }
    return true;
}

static_assert(RowsFit(k6900Rows, kSetup6900FileSize, Channel6900));
static_assert(RowsFit(k74600Rows, kSetup74600ReadSize, Channel74600));
static_assert(kVariantLetter6900 < kSetup6900FileSize);
static_assert(kPreTriggerWord6900 + 4 <= kSetup6900FileSize);
static_assert(kLogicEnabled6900 < kSetup6900FileSize && kLogicChannelCount6900 < kSetup6900FileSize);

template <size_t N>
void ImportRows(const ImportRow (&rows)[N], const OldFile& file, int (*channel)(int)) {
    uint8_t* setup = reinterpret_cast<uint8_t*>(&gSetup);
    for (const ImportRow& row : rows) {
        for (int k = 0; k < row.count; ++k) {
            const int index = row.index == Index::kChannel ? channel(k) : k;
            const Element e{file, file.bytes + row.oldOffset + k * row.oldStride,
                            setup + row.newOffset + index * row.newStride, row.width, row.newStride, index};
            row.convert(e);
        }
    }
}

}  // namespace

int ImportSetup6900(const uint8_t* file, size_t size) {
    if (file == nullptr || size < kSetup6900FileSize) return 0;
    const int version = file[0];
    if (version < kSetup6900FirstVersion || version > kSetup6900LastVersion) return 0;
    const OldFile old{file, version, static_cast<char>(file[kVariantLetter6900])};
    // Item colour word 0 shares its place with ModbusPort: the port is kept
    // and that colour is not imported.
    const uint32_t port = gSetup.ModbusPort;
    ImportRows(k6900Rows, old, Channel6900);
    gSetup.ModbusPort = port;
    return 1;
}

int ImportSetup74600(const uint8_t* file, size_t size) {
    if (file == nullptr || size < kSetup74600ReadSize) return 0;
    if (ReadU16(file) != kSetup74600Version) return 0;
    const OldFile old{file, kSetup74600Version, 0};
    // As for the 6,900-byte files: the port is kept, item colour word 0 is not imported.
    const uint32_t port = gSetup.ModbusPort;
    ImportRows(k74600Rows, old, Channel74600);
    gSetup.ModbusPort = port;
    return 1;
}
