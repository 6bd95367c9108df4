// The record file: a 96-byte fixed start, the channel descriptors, the
// logic names, a copy of the setup, the rows of 16-bit words and the marker
// block. Little-endian throughout; texts Windows-1252, NUL-padded.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/channel_set.h"
#include "core/setup_record.h"
#include "core/file_layer.h"

constexpr uint16_t kRecordFileMark = 576;
constexpr size_t kRecordHeaderStartSize = 96;
constexpr size_t kRecordAnalysisBlockSize = 2244;  // 48 + 61 x 36, power-network analysis only
constexpr size_t kChannelDescriptorSize = 72;
constexpr size_t kLogicNameSize = 20;
constexpr size_t kMarkerRecordSize = 152;
constexpr size_t kMarkerTextLength = 124;
constexpr int kMaxLogicNames = 16;
constexpr int kMaxChannelDescriptors = 244;
constexpr char kAnalysisFileMark = 'E';

#pragma pack(push, 1)

struct RecordHeaderStart {
    uint16_t Mark;                // 576
    uint8_t Version[2];           // 3, 3
    char DeviceName[15];          // "QES580_%05d"
    char AnalysisMark;            // 'E' in power-network analysis, else 0
    float SamplePeriodUs;         // 0 for the external clock
    ChannelSet Channels;          // its pad bytes: logic-names flag (57), count (58), spare (59)
    uint32_t MarkerBlockSize;     // 152 x markers
    uint32_t HeaderLength;        // bytes before the first row
    uint8_t ReferenceTime[6];     // seconds, minutes, hours, day, month 0-11, year - 2000
    uint16_t ReferenceMs;         // 0xFFFF when not kept
    uint16_t Zero76;
    uint8_t Reserved78[4];
    uint16_t SetupByteSum;        // the setup copy's bytes, modulo 65536
    uint32_t Zero84;
    int64_t TriggerPosition;      // words before the trigger / (2 x columns)
};

struct ChannelDescriptor {
    float RawOffset;              // physical = (raw - offset) x gain
    float Gain;
    float Span;
    float Position;
    float Coefficients[4];        // a, b, c, d
    char Name[26];
    char Unit[6];                 // blank-padded
    uint16_t InputConfig;
    uint8_t ValueFormat;
    uint8_t LawOrKind;            // scaling law; function kind for 204 and up
    int8_t ZeroOffset;
    uint8_t Operator;
    uint8_t FirstSource;
    uint8_t SecondSource;
};

struct MarkerRecord {
    uint64_t Position;            // word index in the data block
    uint32_t Zero8;
    uint8_t Reserved12[11];
    char Text[kMarkerTextLength]; // trailing blanks removed, NUL-padded
    char Nul147;
    uint8_t Reserved148[4];
};

// One measurement item of the analysis block.
struct RecordAnalysisItem {
    uint32_t Descriptor;          // the EpaItem word
    float ValuePerCount;
    float FirstLimit;
    float SecondLimit;
    char Label[14];
    char Unit[6];
};

// The power-analysis description of an analysis run ('E' files only).
struct RecordAnalysisBlock {
    uint8_t Unused0;
    uint8_t NetworkType;
    uint8_t NetworkVariant;
    uint8_t ItemCount;            // up to 61
    uint8_t Unused4;
    uint8_t VoltageUnit;          // setup byte 20,352
    uint8_t CurrentUnit;          // setup byte 20,356
    uint8_t Unused7;
    uint16_t NominalVoltage;      // the setup's float, as an unsigned integer
    uint16_t NominalCurrent;
    ChannelSet Inputs;            // the analog channels the items read
    RecordAnalysisItem Items[kAnalysisItemSlots];
};

#pragma pack(pop)

static_assert(sizeof(RecordAnalysisItem) == 36);
static_assert(sizeof(RecordAnalysisBlock) == kRecordAnalysisBlockSize);
static_assert(offsetof(RecordAnalysisBlock, NominalVoltage) == 8);
static_assert(offsetof(RecordAnalysisBlock, Inputs) == 12);
static_assert(offsetof(RecordAnalysisBlock, Items) == 48);
static_assert(sizeof(RecordHeaderStart) == kRecordHeaderStartSize);
static_assert(offsetof(RecordHeaderStart, DeviceName) == 4);
static_assert(offsetof(RecordHeaderStart, AnalysisMark) == 19);
static_assert(offsetof(RecordHeaderStart, SamplePeriodUs) == 20);
static_assert(offsetof(RecordHeaderStart, Channels) == 24);
static_assert(offsetof(RecordHeaderStart, Channels) + offsetof(ChannelSet, FunctionFlag) == 56);
static_assert(offsetof(RecordHeaderStart, Channels) + offsetof(ChannelSet, Pad) == 57);
static_assert(offsetof(RecordHeaderStart, MarkerBlockSize) == 60);
static_assert(offsetof(RecordHeaderStart, HeaderLength) == 64);
static_assert(offsetof(RecordHeaderStart, ReferenceTime) == 68);
static_assert(offsetof(RecordHeaderStart, ReferenceMs) == 74);
static_assert(offsetof(RecordHeaderStart, Zero76) == 76);
static_assert(offsetof(RecordHeaderStart, SetupByteSum) == 82);
static_assert(offsetof(RecordHeaderStart, Zero84) == 84);
static_assert(offsetof(RecordHeaderStart, TriggerPosition) == 88);
static_assert(sizeof(ChannelDescriptor) == kChannelDescriptorSize);
static_assert(offsetof(ChannelDescriptor, Coefficients) == 16);
static_assert(offsetof(ChannelDescriptor, Name) == 32);
static_assert(offsetof(ChannelDescriptor, Unit) == 58);
static_assert(offsetof(ChannelDescriptor, InputConfig) == 64);
static_assert(offsetof(ChannelDescriptor, ValueFormat) == 66);
static_assert(offsetof(ChannelDescriptor, LawOrKind) == 67);
static_assert(offsetof(ChannelDescriptor, ZeroOffset) == 68);
static_assert(offsetof(ChannelDescriptor, SecondSource) == 71);
static_assert(sizeof(MarkerRecord) == kMarkerRecordSize);
static_assert(offsetof(MarkerRecord, Zero8) == 8);
static_assert(offsetof(MarkerRecord, Text) == 23);
static_assert(offsetof(MarkerRecord, Nul147) == 147);

// The period of the current sampling index in microseconds; the header's
// period, which is 0 for the external clock.
float SamplingPeriodUs();
float CurrentSamplePeriodUs();

// The reference time of the header from a clock.
struct ClockTime;
void SetHeaderReferenceTime(RecordHeaderStart* header, const ClockTime& time);
// Opens the record file for reading and writing and reads its fixed start;
// false (and nothing left open) when either fails.
bool OpenRecordHeaderStart(const char* path, DataFileHandle* file, RecordHeaderStart* start);
// Writes the fixed start back at offset 0; 0 or the error.
uint32_t RewriteRecordHeaderStart(DataFileHandle file, const RecordHeaderStart& start);

// Logic-names flag and count: pad bytes 0 and 1 of the header's set.
inline uint8_t& HeaderLogicNamesFlag(RecordHeaderStart& start) { return start.Channels.Pad[0]; }
inline uint8_t& HeaderLogicNameCount(RecordHeaderStart& start) { return start.Channels.Pad[1]; }

// 96 + 72 x descriptors + 20 x logic names + the setup copy; the analysis
// block adds 2244 (never in this system).
constexpr uint32_t RecordHeaderLength(int descriptors, int logicNames) {
    return static_cast<uint32_t>(kRecordHeaderStartSize + kChannelDescriptorSize * descriptors +
                                 kLogicNameSize * logicNames + kSetupRecordSize);
}

// The shape of an export's rows, taken at its start (TakeRecordingRowShape).
extern ChannelSet gRecordedSet;
extern uint8_t gRecordedLogicCount;
extern uint8_t gLogicNamesInHeader;

// Fills the 96 bytes: mark, version, device name, analysis mark, the current
// period, the run's recorded set, the latched reference time and the trigger
// position; 60 and 76 zero. 64, 82 and 84 are left to BuildRecordingHeader.
void FillRecordingHeaderStart(RecordHeaderStart* header, int32_t triggerPosition);
// Completes the set for recording (the sources of a kind-0 function channel
// join it) and answers the 16-bit columns of a row: channels 0-203, plus 1
// when logic is recorded.
int CountRecordedColumns(ChannelSet* set);
// What a header says of the rows behind it: the set recorded (a stream's:
// the chart's channels), the logic inputs it names (none unless the rows
// carry the logic word) and the 16-bit columns of a row (at least 1).
struct RecordingRowShape {
    ChannelSet set{};
    uint8_t logicCount = 0;
    uint8_t logicNames = 0;
    int columns = 1;
};
RecordingRowShape RecordingRowShapeFor(int forStream);
// The shape an export writes its rows in from now on (gRecordedSet,
// gRecordedLogicCount, gLogicNamesInHeader), taken once at its start with
// its header. The recording writer keeps a shape of its own; a stream and a
// stored run's transfer need none beyond their header.
void TakeRecordingRowShape(const RecordingRowShape& shape);
// Builds the whole header of that shape into buffer (room for
// RecordHeaderLength(244, 16) bytes) and answers its length; an export's
// carries the trigger position. Changes nothing else.
uint32_t BuildRecordingHeader(uint8_t* buffer, const RecordingRowShape& shape, int forExport);
// The byte sum of the setup copy, modulo 65536.
uint16_t SetupByteSum(const SetupRecord& setup);
// 1 when bytes 0-1 hold 576 (and the review state takes the header's
// period, trigger, set, logic flag and count, reference time), else 0.
int ParseRecordingHeaderStart(const RecordHeaderStart& header);
