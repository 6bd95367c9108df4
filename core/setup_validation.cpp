#include "core/setup_validation.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "core/channel_scale.h"
#include "core/colour_palette.h"
#include "core/device_files.h"
#include "core/module_record.h"
#include "core/display_page.h"
#include "core/saved_state.h"
#include "core/setup_applied_hook.h"
#include "core/setup_record.h"
#include "core/text_cleaning.h"
#include "core/text_lookup.h"
#include "core/setting_actions.h"
#include "core/instrument_locks.h"
#include "core/firmware_version.h"
#include "core/file_layer.h"
#include "core/storage_media.h"
#include "platform/fs/instrument_fs.h"
#include "texts/text_tables.h"

uint8_t gVariantCode = 4;
uint8_t gMaxChartSpeedIndex = 18;
uint8_t gChannelTraceHeightMax = 250;
uint8_t gLogicTraceHeightMax = 250;
uint8_t gVariantStartupCount = 0;

namespace {

// Marker rows: the field holds a channel index.
constexpr uint8_t kAnyChannelMarker = 254;     // 0..243
constexpr uint8_t kAnalogChannelMarker = 255;  // 0..203

enum RecordKind : uint8_t { kInSetup, kInState };

struct SetupFieldRange {
    RecordKind record;
    uint16_t offset;
    uint16_t count;
    uint8_t minimum;
    uint8_t maximum;
    uint8_t defaultValue;
};

struct SetupWordRange {
    uint16_t offset;
    uint16_t count;
    uint16_t minimum;
    uint16_t maximum;
    uint16_t defaultValue;
};

#define SETUP(field) kInSetup, static_cast<uint16_t>(offsetof(SetupRecord, field))
#define STATE(field) kInState, static_cast<uint16_t>(offsetof(SavedState, field))
#define AT(field, plus) kInSetup, static_cast<uint16_t>(offsetof(SetupRecord, field) + (plus))

constexpr uint16_t kRecordedFunctionFlag = offsetof(SetupRecord, RecordedChannels) + offsetof(ChannelSet, FunctionFlag);

// The main byte table, in its order: the reset fills the defaults, the
// validation clamps into the ranges.
const SetupFieldRange kMainByteTable[] = {
    {SETUP(DisplayTimeBaseIndex), 1, 25, 38, 25},
    {STATE(Language), 1, 0, 5, 0},
    {SETUP(thermocouple), 204, 0, 9, 0},
    {SETUP(temperatureUnit), 204, 0, 2, 0},
    {SETUP(compensationSF), 204, 0, 1, 0},
    {SETUP(ptWires), 204, 0, 2, 0},
    {SETUP(filtreEnable), 204, 0, 1, 0},
    {SETUP(ChannelSpareSwitch), 204, 0, 1, 0},
    {SETUP(VerticalSensitivity), 204, 0, 18, 9},
    {SETUP(NumericTimeBaseIndex), 1, 17, 28, 17},
    {SETUP(formatISO), 244, 0, 2, 0},
    {SETUP(LogicChannelCount), 1, 1, 16, 4},
    {SETUP(function), 204, 0, 8, 0},
    {SETUP(func_operation), 40, 0, 3, 0},
    {SETUP(FunctionCopyMode), 40, 0, 1, 0},
    {SETUP(FunctionUnitChoice), 40, 0, 2, 0},
    {kInSetup, kRecordedFunctionFlag, 1, 0, 1, 0},
    {SETUP(LogicPosition), 1, 0, 1, 0},
    {SETUP(RecordToFile), 1, 0, 1, 0},
    {SETUP(TemplateMode), 1, 0, 1, 0},
    {SETUP(SaveOption), 1, 0, 1, 0},
    {STATE(RecordKeyRun), 1, 0, 1, 0},
    {SETUP(AcquisitionView), 1, 0, 1, 0},
    {SETUP(SaveInDirectMode), 1, 0, 1, 0},
    {SETUP(AnalysisMode), 1, 0, 1, 0},
    {SETUP(PlotRun), 1, 0, 1, 0},
    {SETUP(SaveFile), 1, 0, 1, 0},
    {SETUP(NumericMode), 1, 0, 1, 0},
    {SETUP(ChartSpeedOption), 1, 0, 1, 0},
    {SETUP(ExternalClock), 1, 0, 1, 0},
    {SETUP(MemoryBlocks), 1, 0, 7, 6},
    {SETUP(SamplingSpeedIndex), 1, 19, 38, 19},
    {SETUP(PeakHysteresis), 1, 0, 1, 0},
    {SETUP(ChartStartMode), 1, 0, 2, 2},
    {SETUP(Rearm), 1, 0, 1, 0},
    {SETUP(SamplesPerMm), 1, 0, 12, 0},
    {SETUP(ChartLengthLimit), 1, 0, 1, 0},
    {SETUP(ChartOption), 1, 0, 1, 0},
    {SETUP(DisplayKind), 1, 0, 5, 0},
    {SETUP(MoreYChannels), 1, 0, 1, 0},
    {SETUP(PaperMode), 1, 0, 3, 1},
    {SETUP(AnnotationInterval), 1, 1, 7, 1},
    {SETUP(AnnotationSpacing), 1, 10, 50, 20},
    {SETUP(LogicEnabled), 1, 0, 1, 0},
    {SETUP(SpeedIndex), 1, 28, 39, 28},
    {SETUP(GridPattern), 1, 0, 3, 2},
    {SETUP(GridOption), 1, 0, 1, 1},
    {SETUP(ViewOption), 1, 0, 1, 0},
    {SETUP(AnnotateChannelNames), 1, 0, 1, 0},
    {SETUP(AnnotateBoundary), 1, 0, 1, 0},
    {SETUP(AnnotateChannelNumbers), 1, 0, 1, 1},
    {SETUP(AnnotationClock), 1, 0, 1, 0},
    {SETUP(AnnotationType), 1, 0, 4, 0},
    {SETUP(PlotBmpFile), 1, 0, 1, 0},
    {AT(AlarmKind, 0), 1, 0, 3, 0},
    {AT(AlarmKind, 1), 1, 0, 3, 0},
    {AT(AlarmKind, 2), 1, 0, 3, 0},
    {AT(AlarmKind, 3), 1, 0, 3, 0},
    {SETUP(DisplayView), 1, 0, 4, 0},
    {SETUP(NumericDisplay), 1, 0, 1, 1},
    {SETUP(NewWindow), 1, 0, 1, 0},
    {SETUP(ChartBandOption), 1, 0, 1, 1},
    {SETUP(TimeAxisAbsolute), 1, 0, 1, 0},
    {SETUP(LogicBandOption), 1, 0, 1, 1},
    {SETUP(ShowBoundary), 1, 0, 1, 1},
    {SETUP(BoundaryMultiple), 1, 0, 1, 1},
    {SETUP(CursorMenuMode), 1, 0, 3, 1},
    {SETUP(DisplayTriggerEdge), 1, 0, 1, 0},
    {SETUP(DisplayTriggerPosition), 1, 0, 10, 0},
    {SETUP(thickness), 244, 1, 8, 1},
    // The enable flags are stored as {S1Enable, S2Enable} pairs: these two
    // rows together cover all 488 bytes.
    {SETUP(ThresholdEnables), 244, 0, 1, 0},
    {AT(ThresholdEnables, 244), 244, 0, 1, 0},
    {SETUP(DateFormat), 1, 0, 2, 0},
    {SETUP(CursorOption), 1, 0, 1, 0},
    {SETUP(DisableTrigger), 1, 0, 1, 1},
    {SETUP(TimeBaseFromChart), 1, 0, 1, 0},
    {SETUP(NetworkType), 1, 0, 2, 0},
    {SETUP(NetworkType), 1, 0, 2, 2},
    {SETUP(ConnectionVariant), 1, 0, 2, 2},
    {SETUP(AnalysisItemCount), 1, 1, 61, 4},
    {SETUP(HarmonicRank), 1, 2, 50, 2},
    {SETUP(PeriodsPerWindow), 1, 1, 5, 4},
    {AT(ViewOptions, 1), 1, 0, 1, 1},
    {AT(ViewOptions, 2), 1, 0, 1, 1},
    {AT(ViewOptions, 0), 1, 0, 1, 1},
    {AT(ViewOptions, 3), 1, 0, 1, 1},
    {SETUP(HarmonicExportOn), 1, 0, 1, 1},
    {SETUP(HarmonicInput), 1, kAnalogChannelMarker, kAnalogChannelMarker, 0},
    {SETUP(DisplayTriggerChannel), 1, kAnalogChannelMarker, kAnalogChannelMarker, 0},
    {SETUP(CursorChannel), 1, kAnyChannelMarker, kAnyChannelMarker, 0},
    {SETUP(XChannel), 1, kAnyChannelMarker, kAnyChannelMarker, 1},
};
static_assert(sizeof kMainByteTable / sizeof kMainByteTable[0] == 91);

const SetupFieldRange kTriggerRecordingTable[] = {
    {SETUP(StartTriggerKind), 1, 0, 3, 3},
    {SETUP(StartTriggerOption), 1, 0, 1, 0},
    {AT(StartDateTime, kDateTimeHour), 1, 0, 23, 0},
    {AT(StartDateTime, kDateTimeMinute), 1, 0, 59, 0},
    {AT(StartDateTime, kDateTimeSecond), 1, 0, 59, 0},
    {AT(StartDateTime, kDateTimeDay), 1, 1, 31, 1},
    {AT(StartDateTime, kDateTimeMonth), 1, 0, 11, 1},
    {SETUP(StopTriggerKind), 1, 0, 3, 0},
    {SETUP(StopTriggerOption), 1, 0, 1, 0},
    {AT(StopDateTime, kDateTimeHour), 1, 0, 23, 0},
    {AT(StopDateTime, kDateTimeMinute), 1, 0, 59, 0},
    {AT(StopDateTime, kDateTimeSecond), 1, 0, 59, 0},
    {AT(StopDateTime, kDateTimeDay), 1, 1, 31, 1},
    {AT(StopDateTime, kDateTimeMonth), 1, 0, 11, 1},
    {SETUP(StopTriggerCount), 1, 1, 50, 1},
    {SETUP(ChartStopKind), 1, 0, 2, 0},
    {SETUP(SetupSlot), 1, 1, 15, 1},
    {SETUP(FileSizeUnit), 1, 0, 2, 1},
    {SETUP(FileSizeMode), 1, 0, 1, 1},
    {SETUP(PeriodicRestart), 1, 0, 1, 0},
    {AT(RestartInterval, 2), 1, 0, 31, 0},
    {AT(RestartInterval, 1), 1, 0, 23, 0},
    {AT(RestartInterval, 0), 1, 0, 59, 0},
};

// Clamped by validation only; no reset applies these defaults.
const SetupFieldRange kSavedStateTable[] = {
    {STATE(BargraphOption), 1, 0, 1, 1},
    {STATE(AutoDimEnabled), 1, 0, 1, 1},
    {STATE(AutoDimMinutes), 1, 1, 30, 10},
    {STATE(CustomGrid), 1, 0, 1, 0},
};

// 32-bit index fields whose low byte the main table tests.
const uint16_t kIndexFields[] = {
    offsetof(SetupRecord, DisplayTimeBaseIndex),
    offsetof(SetupRecord, NumericTimeBaseIndex),
    offsetof(SetupRecord, SamplingSpeedIndex),
    offsetof(SetupRecord, SpeedIndex),
};

// 16-bit fields: a value out of range takes the default, not the bound.
// FilePreTriggerLength is a 32-bit field and is checked whole.
const SetupWordRange kWordTable[] = {
    {offsetof(SetupRecord, PulsesPerMm), 1, 160, 50000, 160},
    {offsetof(SetupRecord, SparePercent), 1, 0, 100, 0},
};

// The four float fields of the power-analysis set-up that share the word
// table's rows: checked as the floats they are, against the same bounds,
// and repaired to the values every other reader uses.
struct FloatRange {
    uint16_t offset;
    float minimum;
    float maximum;
    float defaultValue;
};
const FloatRange kAnalysisFloatTable[] = {
    {offsetof(SetupRecord, NominalVoltage), 1.0f, 1000.0f, 240.0f},
    {offsetof(SetupRecord, NominalCurrent), 1.0f, 1000.0f, 100.0f},
    {offsetof(SetupRecord, VtRatio), 1.0f, 10000.0f, 1.0f},
    {offsetof(SetupRecord, CtPrimary), 1.0f, 5000.0f, 1.0f},
};

#undef SETUP
#undef STATE
#undef AT

uint8_t* FieldBytes(const SetupFieldRange& row) {
    uint8_t* base = row.record == kInSetup ? reinterpret_cast<uint8_t*>(&gSetup)
                                           : reinterpret_cast<uint8_t*>(&gSavedState);
    return base + row.offset;
}

uint8_t* SetupBytes(uint16_t offset) { return reinterpret_cast<uint8_t*>(&gSetup) + offset; }

uint16_t ReadWord(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
void WriteWord(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

template <size_t N>
void ClampTable(const SetupFieldRange (&table)[N]) {
    for (const SetupFieldRange& row : table) {
        uint8_t* bytes = FieldBytes(row);
        uint8_t minimum = row.minimum;
        uint8_t maximum = row.maximum;
        if (minimum == kAnyChannelMarker && maximum == kAnyChannelMarker) {
            if (bytes[0] > 244) bytes[0] = 0;
            minimum = 0;
            maximum = 243;
        } else if (minimum == kAnalogChannelMarker && maximum == kAnalogChannelMarker) {
            minimum = 0;
            maximum = 203;
        }
        for (int i = 0; i < row.count; ++i) {
            if (bytes[i] < minimum) bytes[i] = minimum;
            if (bytes[i] > maximum) bytes[i] = maximum;
        }
    }
}

template <size_t N>
void ResetTable(const SetupFieldRange (&table)[N]) {
    for (const SetupFieldRange& row : table) memset(FieldBytes(row), row.defaultValue, row.count);
}

float Sanitised(float value) {
    SanitiseFloat(&value);
    return value;
}

float ReadFloat(uint16_t offset) {
    float value;
    memcpy(&value, SetupBytes(offset), sizeof value);
    return value;
}
void WriteFloat(uint16_t offset, float value) { memcpy(SetupBytes(offset), &value, sizeof value); }

void ClampAnalysisFloats() {
    for (const FloatRange& row : kAnalysisFloatTable) {
        const float value = ReadFloat(row.offset);
        if (!(value >= row.minimum && value <= row.maximum)) WriteFloat(row.offset, row.defaultValue);
    }
}

void ClampFilePreTriggerLength() {
    if (gSetup.FilePreTriggerLength > 100) gSetup.FilePreTriggerLength = 0;
}

void ClearIndexFieldUpperBytes() {
    for (uint16_t offset : kIndexFields) memset(SetupBytes(offset) + 1, 0, 3);
}

template <typename T>
T Clamp(T value, T low, T high) {
    return value < low ? low : value > high ? high : value;
}

int8_t ClampPercent(int8_t value) { return value < -99 || value > 99 ? 0 : value; }

bool IsTenChannelModel() { return gTenChannelVariant != 0; }

void BlankFill(char* text, size_t length) { memset(text, ' ', length); }

// A name written into a blank-padded field without its terminator.
void PutName(char* field, size_t length, const char* name) {
    BlankFill(field, length);
    memcpy(field, name, strnlen(name, length));
}

void NameChannels() {
    char name[48];
    for (int c = 0; c < kAnalogChannelSlots; ++c) {
        snprintf(name, sizeof name, "%s %c%d", Tr(kTxtVoie), 'A' + c / 20, c % 20 + 1);
        PutName(gSetup.ChannelName[c], kChannelNameLength, name);
        gSetup.ChannelType[c] = 0;
    }
    for (int c = kFunctionChannelFirst; c < kChannelSlots; ++c) {
        const int f = c - kFunctionChannelFirst;
        snprintf(name, sizeof name, "Funct %c%d", 'A' + f / 4, f % 4 + 1);
        PutName(gSetup.ChannelName[c], kChannelNameLength, name);
    }
}

void ResetChannelDefaults() {
    for (int c = 0; c < kChannelSlots; ++c) {
        gSetup.UnitText[c][0] = 'A';
        gSetup.range[c] = 10.0f;
        gSetup.zeroPosition[c] = 0.0f;
        gSetup.positionEcran[c] = 0;
        gSetup.Thresholds[c].S1 = 0.5f;
        gSetup.Thresholds[c].S2 = -0.5f;
        gSetup.coeffFoncA[c] = 1.0f;
        gSetup.coeffFoncB[c] = 0.0f;
        gSetup.coeffFoncC[c] = 0.0f;
        gSetup.coeffFoncD[c] = 1.0f;
    }
    NameChannels();
    const uint8_t kSpecialTypes[4] = {4, 6, 6, 4};
    for (int i = 0; i < 4; ++i) {
        gSetup.ChannelType[kSpecialChannelFirst + i] = kSpecialTypes[i];
        gSetup.positionEcran[kSpecialChannelFirst + i] = -100;
    }
    for (int c = 0; c < kChannelSlots; ++c) gSetup.color[c] = gDefaultTraceColours[c % 16];
}

void ResetItemsAndLogicChannels() {
    for (int i = 0; i < kAnalysisItemSlots; ++i) {
        gSetup.ItemWindowLow[i] = 0.0f;
        gSetup.ItemWindowHigh[i] = 10000.0f;
    }
    memset(gSetup.LogicName, 0, sizeof gSetup.LogicName);
    // The colour array of the items starts at ModbusPort, which the reset
    // sets again afterwards.
    gSetup.ModbusPort = gDefaultTraceColours[0];
    for (int i = 1; i < kAnalysisItemSlots; ++i) gSetup.AnalysisItemColour[i - 1] = gDefaultTraceColours[i % 16];
    for (int k = 0; k < 16; ++k) {
        gSetup.LogicColour[k] = gDefaultTraceColours[k];
        snprintf(gSetup.LogicName[k], kLogicNameLength, "Vlog %2d", k + 1);
    }
}

void ResetConditions() {
    memset(&gSetup.StartCondition, 0, sizeof gSetup.StartCondition);
    memset(&gSetup.StopCondition, 0, sizeof gSetup.StopCondition);
    memset(&gSetup.ChartCondition, 0, sizeof gSetup.ChartCondition);
    const size_t alarmStart = offsetof(SetupRecord, AlarmKind);
    memset(SetupBytes(alarmStart), 0, offsetof(SetupRecord, ValueLabelsShown) - alarmStart);
    ChannelSetAdd(&gSetup.StartCondition.S1Channels, 0);
    ChannelSetAdd(&gSetup.StopCondition.S1Channels, 1);
    ChannelSetAdd(&gSetup.ChartCondition.S1Channels, 2);
    for (int n = 0; n < 6; ++n) ChannelSetAdd(&gSetup.AlarmCondition[n].S1Channels, n);
}

void ResetFilesAndFolders() {
    FsCreateFolder("\\SD card\\FolderREC");  // fails quietly without a card, or when it exists
    gSetup.SamplingPeriodIndex = 12;
    memset(gSetup.RecordFolder, 0, sizeof gSetup.RecordFolder);
    memcpy(gSetup.RecordFolder, "\\FolderREC\\", 12);
    memcpy(gSavedState.RecordFolderCopy, "\\FolderREC\\", 12);
    memset(gSetup.RecordFilePrefix, 0, sizeof gSetup.RecordFilePrefix);
    memcpy(gSetup.RecordFilePrefix, "File_Record_", 13);
    gSetup.RecordFilePrefix[13] = 12;
    gSetup.ChartSpeedIndex = 13;
}

void ResetCustomPages() {
    DisplayPage pages[2];
    ResetCustomDisplayPages(pages);
    gSetup.CustomPage1 = pages[0];
    gSetup.CustomPage2 = pages[1];
}

void WriteDeviceName() {
    memset(gSetup.DeviceName, 0, sizeof gSetup.DeviceName);
    snprintf(gSetup.DeviceName, sizeof gSetup.DeviceName, "%s_%05u", IsTenChannelModel() ? "QES560" : "QES580",
             static_cast<unsigned>(gAppConfig.serialNumber));
}

void WriteFirmwareText() {
    char version[kFirmwareVersionSize];
    FormatFirmwareVersion(version);
    memset(gSetup.FirmwareVersion, 0, sizeof gSetup.FirmwareVersion);
    memcpy(gSetup.FirmwareVersion, version, strnlen(version, sizeof gSetup.FirmwareVersion - 1));
}

char VariantLetterOf(uint8_t code) {
    switch (code) {
    case 0: return '8';
    case 1: return 'D';
    case 2: return 'H';
    default: return 'E';
    }
}

// Direct, memory, template and file are the only combinations of the three
// mode flags; anything else becomes file mode. A valid mode is kept, so
// that a mode chosen before a validation survives it.
void KeepValidModeFlags() {
    const uint8_t memory = gSetup.AcquisitionModeOn;
    const uint8_t file = gSetup.RecordToFile;
    const uint8_t templateRun = gSetup.TemplateMode;
    const bool direct = memory == 0 && file == 0 && templateRun == 0;
    const bool memoryKind = memory == 1 && file <= 1 && templateRun <= 1 && (file & templateRun) == 0;
    if (direct || memoryKind) return;
    gSetup.AcquisitionModeOn = 1;
    gSetup.RecordToFile = 1;
    gSetup.TemplateMode = 0;
}

void ValidateHeaderAndModes() {
    gSetup.PeakHysteresis = 0;
    ApplyVariantRestrictions();
    gSavedState.SetupValidatedFlag = 1;
    gSetup.ChartSpeedOption = 0;
    gSavedState.SaveMathFile = 0;
    gSetup.FormatVersion = kSetupFormatVersion;
    gSetup.HeaderPad = 0;
    WriteDeviceName();
    memset(SetupBytes(offsetof(SetupRecord, ModuleCount)), 0, 16);  // bytes 19..34
    gSetup.ModuleCount = gModuleCount;
    WriteFirmwareText();
    if (gSetup.EditionPanelMode > 2) gSetup.EditionPanelMode = 0;
    gSetup.AnalysisMode = 0;
    KeepValidModeFlags();
    gSetup.NumericMode = 0;
    gSetup.MemoryBlocks = 0;
    gSetup.VariantLetter = VariantLetterOf(gVariantCode);
    gSetup.TenChannelModel = IsTenChannelModel() ? 1 : 0;
    gSetup.LogicBandOption = 0;
}

void ValidateTables() {
    ClampSetupByteFieldsFromTable();
    ClampTable(kSavedStateTable);
    ClearIndexFieldUpperBytes();
    ClampTable(kTriggerRecordingTable);
    ClampSetupWordFields();
}

void ValidateChannels() {
    for (int c = 0; c < kAnalogChannelSlots; ++c) {
        ValidateChannelSettings(c);
        ClampChannelGainFactor(c);
    }
    for (int c = kFunctionChannelFirst; c < kChannelSlots; ++c) {
        // The function channels' trace position is kept on the screen as the
        // inputs' is: their scale is computed from it.
        gSetup.positionEcran[c] = Clamp<int8_t>(gSetup.positionEcran[c], -100, 100);
        LoadChannelZoom(c);
    }
}

void SanitiseChannelFloats() {
    for (int c = 0; c < kChannelSlots; ++c) {
        gSetup.Thresholds[c].S1 = Sanitised(gSetup.Thresholds[c].S1);
        gSetup.Thresholds[c].S2 = Sanitised(gSetup.Thresholds[c].S2);
        gSetup.coeffFoncA[c] = Sanitised(gSetup.coeffFoncA[c]);
        gSetup.coeffFoncB[c] = Sanitised(gSetup.coeffFoncB[c]);
        gSetup.coeffFoncC[c] = Sanitised(gSetup.coeffFoncC[c]);
        gSetup.coeffFoncD[c] = Sanitised(gSetup.coeffFoncD[c]);
    }
}

// Every float of the record that no step names is cleaned as well, so that
// a corrupt file can never leave a value that is not a number: the span,
// position and shunt of each channel, the other power-analysis floats and
// the file size limit.
void SanitiseRemainingFloats() {
    for (int c = 0; c < kChannelSlots; ++c) {
        gSetup.range[c] = Sanitised(gSetup.range[c]);
        gSetup.zeroPosition[c] = Sanitised(gSetup.zeroPosition[c]);
    }
    for (int c = 0; c < kAnalogChannelSlots; ++c) {
        gSetup.shunt[c] = Sanitised(gSetup.shunt[c]);
        gSetup.ptResistance[c] = Sanitised(gSetup.ptResistance[c]);
        gSetup.ChannelSpare[c] = Sanitised(gSetup.ChannelSpare[c]);
    }
    for (int g = 0; g < 4; ++g) {
        gSetup.VtRatio[g] = Sanitised(gSetup.VtRatio[g]);
        gSetup.NominalVoltage[g] = Sanitised(gSetup.NominalVoltage[g]);
        gSetup.NominalCurrent[g] = Sanitised(gSetup.NominalCurrent[g]);
        gSetup.CtPrimary[g] = Sanitised(gSetup.CtPrimary[g]);
        gSetup.CtSecondary[g] = Sanitised(gSetup.CtSecondary[g]);
        gSetup.SpareRatio[g] = Sanitised(gSetup.SpareRatio[g]);
    }
    gSetup.FileSizeLimit = Sanitised(gSetup.FileSizeLimit);
    gSetup.AnalysisExtra.FloatA = Sanitised(gSetup.AnalysisExtra.FloatA);
    gSetup.AnalysisExtra.FloatB = Sanitised(gSetup.AnalysisExtra.FloatB);
    gSetup.AnalysisExtra.FloatC = Sanitised(gSetup.AnalysisExtra.FloatC);
}

void ClampMediumChoices() {
    ProbeUsbDisk();
    const int media = gMediaPresentCount;
    if (gSavedState.MediumChoice1 >= media) gSavedState.MediumChoice1 = 0;
    if (gSavedState.MediumChoice2 >= media) gSavedState.MediumChoice2 = 0;
    if (gSetup.RecordingMedium >= media) gSetup.RecordingMedium = 0;
}

void ValidateReadoutRows() {
    if (gSetup.ReadoutCount > 5) gSetup.ReadoutCount = 0;
    for (ReadoutRow& row : gSetup.ReadoutRows) {
        if (row.Channel > 244) row.Channel = 0;
        if (row.MeasurementKind > 19) row.MeasurementKind = 0;
    }
}

// The port shares its word with the colour array of the analysis items: a
// colour imported or corrupted over it would leave the server on no port.
void KeepModbusPortUsable() {
    if (gSetup.ModbusPort == 0 || gSetup.ModbusPort > 65535) gSetup.ModbusPort = 502;
}

}  // namespace

void ClampLogicTraceHeight() {
    if (gSetup.LogicTraceHeight < 3) gSetup.LogicTraceHeight = 3;
    if (gSetup.LogicTraceHeight > gLogicTraceHeightMax) gSetup.LogicTraceHeight = gLogicTraceHeightMax;
}

const SetupRangeRow* SetupByteRanges(int* count) {
    static SetupRangeRow rows[sizeof kMainByteTable / sizeof kMainByteTable[0] +
                            sizeof kTriggerRecordingTable / sizeof kTriggerRecordingTable[0] +
                            sizeof kSavedStateTable / sizeof kSavedStateTable[0]];
    int n = 0;
    auto add = [&n](const SetupFieldRange& row) {
        SetupRangeRow& out = rows[n++];
        out = {row.record == kInState, row.offset, row.count, row.minimum, row.maximum, row.defaultValue};
        if (row.minimum == kAnyChannelMarker && row.maximum == kAnyChannelMarker) {
            out.minimum = 0;
            out.maximum = 243;
        } else if (row.minimum == kAnalogChannelMarker && row.maximum == kAnalogChannelMarker) {
            out.minimum = 0;
            out.maximum = 203;
        }
    };
    for (const SetupFieldRange& row : kMainByteTable) add(row);
    for (const SetupFieldRange& row : kTriggerRecordingTable) add(row);
    for (const SetupFieldRange& row : kSavedStateTable) add(row);
    *count = n;
    return rows;
}

bool SanitiseFloat(float* value) {
    const bool finite = std::isfinite(*value);
    if (!finite) *value = 1.0f;
    if (std::fabs(*value) > 1e15f) *value = std::copysign(1e15f, *value);
    if (std::fabs(*value) < 1e-15f) *value = std::copysign(0.0f, *value);
    return finite;
}

void ClampSetupByteFieldsFromTable() { ClampTable(kMainByteTable); }

void ResetSetupByteFieldsFromTable() { ResetTable(kMainByteTable); }

void ClampSetupWordFields() {
    for (const SetupWordRange& row : kWordTable) {
        for (int i = 0; i < row.count; ++i) {
            uint8_t* at = SetupBytes(static_cast<uint16_t>(row.offset + 2 * i));
            const uint16_t value = ReadWord(at);
            if (value < row.minimum || value > row.maximum) WriteWord(at, row.defaultValue);
        }
    }
    ClampFilePreTriggerLength();
    ClampAnalysisFloats();
}

void ResetSetupWordFields() {
    for (const SetupWordRange& row : kWordTable) {
        for (int i = 0; i < row.count; ++i) WriteWord(SetupBytes(static_cast<uint16_t>(row.offset + 2 * i)), row.defaultValue);
    }
    gSetup.FilePreTriggerLength = 0;
    for (const FloatRange& row : kAnalysisFloatTable) WriteFloat(row.offset, row.defaultValue);
}

void ClampChannelIndex(uint8_t* channel) {
    if (*channel > 244) *channel = 0;
    if (IsTenChannelModel() && *channel >= 10 && *channel <= 199) *channel = 0;
}

void ClampChannelSetToModel(ChannelSet* set) {
    const int firstMissing = IsTenChannelModel() ? 10 : gModuleCount * 20;
    for (int c = firstMissing; c < 200; ++c) ChannelSetRemove(set, c);
    for (int c = 244; c <= 254; ++c) ChannelSetRemove(set, c);
}

void ClampChannelGainFactor(int channel) {
    float value = Sanitised(gSetup.filter[channel]);
    if (!(value >= 0.01f)) value = 1.0f;
    if (value > 10.0f) value = 10.0f;
    gSetup.filter[channel] = value;
}

// A function channel has only the fields of every channel (coefficients,
// position, range) and its own sources and operator: the input arrays of
// 204 entries end before it.
void ValidateFunctionChannelIn(int channel, SetupRecord& image) {
    const int n = channel - kFunctionChannelFirst;
    for (uint8_t* source : {&image.func_chX[n], &image.func_chY[n]}) {
        if (*source >= kChannelSlots) *source = 0;
        if (*source >= kFunctionChannelFirst && *source >= channel) *source = static_cast<uint8_t>(channel - 1);
    }
    if (image.func_operation[n] > 3) image.func_operation[n] = 0;
    image.positionEcran[channel] = Clamp<int8_t>(image.positionEcran[channel], -100, 100);
    if (&image == &gSetup) {
        LoadChannelZoom(channel);
    } else {
        LoadChannelZoomFrom(channel, image);
    }
}

void ValidateChannelSettingsIn(int channel, SetupRecord& image) {
    if (channel < 0 || channel >= kChannelSlots) return;
    image.coeffFoncA[channel] = Sanitised(image.coeffFoncA[channel]);
    image.coeffFoncB[channel] = Sanitised(image.coeffFoncB[channel]);
    image.coeffFoncC[channel] = Sanitised(image.coeffFoncC[channel]);
    image.coeffFoncD[channel] = Sanitised(image.coeffFoncD[channel]);
    if (channel >= kFunctionChannelFirst) {
        ValidateFunctionChannelIn(channel, image);
        return;
    }
    image.SubKind[channel] = 0;
    image.ChannelOffset[channel] = Clamp<int16_t>(image.ChannelOffset[channel], -999, 999);
    const uint8_t type = image.ChannelType[channel];
    const bool specialType = type == 4 || type == 6 || type == 9;
    if (channel >= kSpecialChannelFirst) {
        if (!specialType) image.ChannelType[channel] = 4;
    } else {
        float resistance = image.ptResistance[channel];
        if (!(resistance <= 100000.0f) || !(resistance > 0.0f)) resistance = 0.0f;
        if (resistance > 3000.0f) resistance = 3000.0f;
        image.ptResistance[channel] = resistance;
        if (specialType) image.ChannelType[channel] = 0;
    }
    image.positionEcran[channel] = Clamp<int8_t>(image.positionEcran[channel], -100, 100);
    if (&image == &gSetup) {
        LoadChannelZoom(channel);
    } else {
        LoadChannelZoomFrom(channel, image);
    }
    if (image.SamplingPeriodCode[channel] > 7) image.SamplingPeriodCode[channel] = 0;
}

void ValidateChannelSettings(int channel) { ValidateChannelSettingsIn(channel, gSetup); }

void ValidateConditionRecord(ConditionRecord* record, int) {
    record->IsLogic &= 1;
    if (record->ChannelMode >= 1) record->ChannelMode = 1;
    record->Combination &= 3;
    if (record->Combination == 3) record->Combination = 0;
    ClampChannelIndex(&record->Channel);
    record->ThresholdIndex &= 1;
    record->Below &= 1;
    record->LevelMode &= 1;
    gSetup.SlopePeriodIndex = Clamp<uint32_t>(gSetup.SlopePeriodIndex, 22, 39);
    ClampChannelSetToModel(&record->S1Channels);
    ClampChannelSetToModel(&record->S2Channels);
}

void ValidateTriggerAndAlarmConditions() {
    ValidateConditionRecord(&gSetup.StartCondition, 2);
    ValidateConditionRecord(&gSetup.StopCondition, 2);
    ValidateConditionRecord(&gSetup.ChartCondition, 2);
    for (ConditionRecord& alarm : gSetup.AlarmCondition) {
        ValidateConditionRecord(&alarm, 1);
        alarm.LevelMode = 1;
        alarm.Combination &= 1;
    }
}

void ClampFunctionSources(int n) {
    const int self = kFunctionChannelFirst + n;
    for (uint8_t* source : {&gSetup.func_chX[n], &gSetup.func_chY[n]}) {
        if (*source >= kFunctionChannelFirst && *source >= self) *source = static_cast<uint8_t>(self - 1);
    }
}

void ComputeFunctionScale(int n) {
    const int c = kFunctionChannelFirst + n;
    const float span = gSetup.range[c];
    const float bottom = gSetup.zeroPosition[c] - span * (gSetup.positionEcran[c] + 100) / 200.0f;
    const float top = bottom + span;
    gScaleBottom[c] = bottom;
    gScaleTop[c] = top;
    gCodeScale[c] = std::fmax(std::fabs(top), std::fabs(bottom)) / 32768.0f;
    gCodeOffset[c] = 32768.0f;
}

void ClampTraceLayout(TraceLayout* layout) {
    if (layout->BandCount == 0) layout->BandCount = 1;
    const int limit = 204 + 40 * (gSetup.RecordedChannels.FunctionFlag != 0 ? 1 : 0);
    if (layout->BandCount > limit) layout->BandCount = static_cast<uint8_t>(limit);
    for (uint8_t& band : layout->Band) {
        if (band > layout->BandCount) band = layout->BandCount;
        if (band == 0) band = 1;
    }
    RunChartOrderStep();
}

void ResetTraceLayout(TraceLayout* layout) {
    layout->BandCount = 1;
    ClampTraceLayout(layout);
}

void SetVariantLimits() {
    gChannelTraceHeightMax = 250;
    gLogicTraceHeightMax = 250;
    gVariantStartupCount = 4;
}

void ApplyVariantRestrictions() {
    gMaxChartSpeedIndex = 18;
    if (gSetup.RecordingRateClass > 2) gSetup.RecordingRateClass = 0;
    for (int c = 0; c < kAnalogChannelSlots; ++c) {
        if (gSetup.SubKind[c] >= 4) gSetup.SubKind[c] = 0;
    }
}

void ResetSetupToDefaults() {
    memset(&gSetup, 0, sizeof gSetup);
    gSavedState.SaveMathFile = 0;
    gSetup.PreTriggerPercent = 10;
    gSetup.DisplayTriggerLevel = 0;
    gSetup.FilePreTriggerLength = 0;

    if (gSavedState.Language > 6) gSavedState.Language = 1;
    const uint8_t language = gSavedState.Language;
    gSetup.EditionPanelMode = 0;
    gSetup.AnalysisMode = 0;
    ResetSetupByteFieldsFromTable();
    ResetTable(kTriggerRecordingTable);
    gSavedState.Language = language;
    ResetSetupWordFields();

    gSetup.AcquisitionModeOn = 1;
    gSetup.RecordToFile = 1;
    gSetup.TemplateMode = 0;

    BlankFill(&gSetup.ChannelName[0][0], sizeof gSetup.ChannelName);
    BlankFill(&gSetup.UnitText[0][0], sizeof gSetup.UnitText);
    BlankFill(&gSetup.LogicName[0][0], sizeof gSetup.LogicName);
    BlankFill(gSetup.Title, sizeof gSetup.Title + 2);
    gSetup.TitleEnd = 0;
    BlankFill(gSavedState.MarkText, 249);

    gSetup.LogicTraceHeight = 50;
    gSetup.BackgroundColour = gPaletteBlack;
    gSetup.GridColour = gPaletteGrey51;
    gSetup.CursorColour = gPaletteWhite;
    gSetup.TemplateColour = gPaletteLightRed153;
    gSetup.MarkerColour[0] = gPaletteYellow;

    ResetChannelDefaults();
    gSetup.TemplateColour = gPaletteLightRed153;
    ResetItemsAndLogicChannels();
    for (int r = 0; r < 5; ++r) gSetup.ReadoutRows[r] = ReadoutRow{static_cast<uint8_t>(r), static_cast<uint8_t>(r)};

    ChannelSetClear(&gSetup.RecordedChannels);
    ChannelSetAdd(&gSetup.RecordedChannels, 0);
    gSetup.DisplayedChannels = gSetup.RecordedChannels;
    gSetup.ChartChannels = gSetup.RecordedChannels;

    ResetConditions();
    ResetTraceLayout(&gSetup.ChartLayout);
    ResetTraceLayout(&gSetup.AnalysisLayout);
    ChannelSetClear(&gSetup.ShownItems);
    ChannelSetAdd(&gSetup.ShownItems, 0);
    ChannelSetAdd(&gSetup.ShownItems, 1);

    RunAnalysisDefaultsStep();
    ResetFilesAndFolders();
    ResetCustomPages();
    gSetup.ModbusPort = 502;
    RunAnalysisItemsStep();
    ApplySetup();
}

int ValidateSetup() {
    ValidateHeaderAndModes();
    ValidateTables();
    ClampDateToMinimum(gSetup.StartDateTime);
    ClampDateToMinimum(gSetup.StopDateTime);
    ValidateChannels();
    ValidateTriggerAndAlarmConditions();
    SanitiseChannelFloats();
    SanitiseRemainingFloats();
    ClampMediumChoices();
    ClampTraceLayout(&gSetup.ChartLayout);
    SanitiseSetupTexts();
    for (int n = 0; n < kFunctionChannelCount; ++n) {
        ClampFunctionSources(n);
        ComputeFunctionScale(n);
    }
    RunReviewWindowStep();
    ClampChannelSetToModel(&gSetup.RecordedChannels);
    ClampChannelSetToModel(&gSetup.DisplayedChannels);
    ClampChannelSetToModel(&gSetup.ChartChannels);
    SanitiseFileNameField(gSetup.RecordFilePrefix);
    SanitiseFileNameField(gSetup.StreamFileName);
    gChartSlotCount = 244;
    ClampLogicTraceHeight();
    RunAnalysisAndSpeedStep();
    ValidateReadoutRows();
    gSetup.PreTriggerPercent = ClampPercent(gSetup.PreTriggerPercent);
    gSetup.DisplayTriggerLevel = ClampPercent(gSetup.DisplayTriggerLevel);
    // The bands are clamped again to the new count: left as they were, a
    // band number above the count would outlive this validation and only
    // the next one would lower it.
    if (gSetup.ChartLayout.BandCount > 10) ResetTraceLayout(&gSetup.ChartLayout);
    RunSpeedLimitStep();
    KeepModbusPortUsable();
    return 0;
}

void ApplySetup() {
    ValidateSetup();
    ApplyPulsesPerMm();
    RunHardwareStep();
}
