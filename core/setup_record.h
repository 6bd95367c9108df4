// The setup record: the whole configuration of the instrument,
// the exact image of the setup file. All multi-byte fields are little-endian,
// floats are IEEE-754 single precision, texts are Windows-1252 bytes.
//
// The record is one flat packed struct; the fourteen sections follow each
// other in their stored order and are marked below. Every field carries
// its stored name and every offset is asserted at the end of this file.
// Reserved bytes are named ReservedNNNNN after their offset.
//
// The struct is packed (alignment 1): a reference or pointer to a multi-byte
// field (float&, uint32_t*) cannot be taken; read and write such fields by
// value. Pointers to the packed record types (ChannelSet*, ConditionRecord*,
// TraceLayout*, DisplayPage*) are fine.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/channel_set.h"
#include "core/condition_record.h"
#include "core/display_page.h"

// The last member starts at byte 33,871 and is 137 bytes long, which gives 34,008. A new setting
// has to be taken out of a reserved array, with the rest of that array renamed and shortened, so
// that this total and the offsets behind it stay the same.
constexpr size_t kSetupRecordSize = 34008;
// The older files described in the importers carry 14 to 19 or 33 instead. gSetup starts with zero
// in FormatVersion, so this value has to be written before the record is stored as a current file.
constexpr uint16_t kSetupFormatVersion = 50;

// Sizes of the per-channel arrays.
constexpr int kAnalogChannelSlots = 204;    // channels 0..203
// 204 analog slots followed by the 40 function channels 204..243. An array with this length takes
// the channel number directly as its index, for analog and function channels alike.
constexpr int kChannelSlots = 244;          // channels 0..243
// Part of the stored format, like the lengths and slot counts below: 244 names of 27 bytes take
// 6,588 bytes, which places UnitText at 24,194 + 6,588 = 30,782. One byte more per name would move
// the unit texts and all that follows.
constexpr int kChannelNameLength = 27;
constexpr int kUnitTextLength = 7;
constexpr int kLogicNameLength = 20;
constexpr int kLogicNameSlots = 32;
constexpr int kTitleLength = 124;
// Shared by the three item arrays of the network analysis, 244 bytes each. The colour array has 61
// elements too, but its element 0 is used as ModbusPort, leaving 60 item colours.
constexpr int kAnalysisItemSlots = 61;

#pragma pack(push, 1)

// 248 bytes: the stacked trace bands of a view.
struct TraceLayout {
    // Bands are numbered from 1, so a count of 3 allows the values 1, 2 and 3 in Band. Code that
    // keeps its bands in a zero-based array has to subtract 1.
    uint8_t BandCount;              // number of bands
    // Keeps Band at byte 4; 1 + 3 + 244 gives the 248 bytes of the type.
    uint8_t Reserved1[3];
    // Indexed by channel number, not by position on the screen: the channels of one band are found
    // by scanning all 244 entries for that band number.
    uint8_t Band[kChannelSlots];    // band (1..BandCount) of channels 0..243
};

// One measurement read-out row.
struct ReadoutRow {
    uint8_t Channel;
    uint8_t MeasurementKind;
};

// The two thresholds of a channel, physical units.
struct ChannelThresholds {
    // S1 and S2 of a channel lie side by side, whereas most per-channel settings of the record
    // have an array of their own. The helper functions below hide this difference behind a
    // threshold number 0 or 1.
    float S1;
    float S2;
};

// Whether thresholds S1 and S2 of a channel are drawn on the trace.
struct ChannelThresholdEnables {
    uint8_t S1Enable;
    uint8_t S2Enable;
};

// Power-analysis values written only by the import of 74,600-byte files
// (setup bytes 22,616-22,641).
struct AnalysisExtraBlock {
    // The pad bytes are spelled out because the packing adds none. Three bytes and one pad bring
    // FloatA to 22,620, and seven bytes and one pad bring FloatC to 22,636. The block ends after
    // 26 bytes, directly before EditionText at 22,642.
    uint8_t BytesA[3];    // 22,616-22,618
    uint8_t PadA;         // 22,619
    float FloatA;         // 22,620
    float FloatB;         // 22,624
    uint8_t BytesB[7];    // 22,628-22,634
    uint8_t PadB;         // 22,635
    float FloatC;         // 22,636
    uint8_t BytesC[2];    // 22,640-22,641
};

// Indexes into StartDateTime and StopDateTime.
enum TriggerDateTimeIndex : int {
    // The smallest unit comes first, the reverse of the usual written order. Month counts from 0,
    // so March is stored as 2, and a year byte of 7 means 2007. The enum is unscoped, so its names
    // index the six-byte arrays without a cast.
    kDateTimeSecond = 0,
    kDateTimeMinute = 1,
    kDateTimeHour = 2,
    kDateTimeDay = 3,
    kDateTimeMonth = 4,   // 0..11
    kDateTimeYear = 5,    // year minus 2000
};

// Since the struct is the file image, members must be plain data of fixed size: a pointer, a
// virtual function or a std::string would break it. Members also have to stay in this order, and
// offsetof needs them all to have the same access level. In a packed struct an index past the end
// of one array lands directly in the next field.
struct SetupRecord {
    // ---- SetupHeader (0-18)
    uint16_t FormatVersion;          // always 50
    uint8_t HeaderPad;
    char VariantLetter;              // '8', 'D', 'H' or 'E'
    // The seven characters of the prefix, five digits and the terminator use 13 of the 15 bytes.
    // The number may grow to seven digits before the terminator no longer fits.
    char DeviceName[15];             // "QES580_%05d", NUL-padded

    // ---- SetupGeneral (19-255)
    uint8_t ModuleCount;
    uint8_t ModbusSwitch;
    uint8_t TenChannelModel;
    uint8_t Reserved22[13];
    char FirmwareVersion[32];
    uint8_t TemplateMode;
    uint8_t SaveOption;
    uint8_t AcquisitionModeOn;
    uint8_t RecordToFile;
    uint8_t PeakHysteresis;
    uint8_t Reserved72[4];
    // Two views of the same 36 bytes, 76 to 111. Clearing or assigning RecordedChannels as a whole
    // can also change LogicEnabled and LogicChannelCount, because these live in its pad bytes;
    // save them first or write the channel words and the flag singly. Both views must keep the
    // same length. The unnamed struct is a language extension that the common compilers accept.
    union {
        ChannelSet RecordedChannels;             // byte 108 is its function-channel flag
        struct {
            // 32 bytes of words from 76 to 107 and the flag at 108 make 33, so that the next
            // member falls on byte 109.
            uint8_t RecordedChannelsBody[33];    // the words and the flag of RecordedChannels
            uint8_t LogicEnabled;                // first pad byte of RecordedChannels (109)
            uint8_t LogicChannelCount;           // second pad byte (110)
            uint8_t RecordedChannelsPad;         // third pad byte (111)
        };
    };
    // Four sets of 36 bytes fill 112 to 255, so the channel settings start at 256.
    ChannelSet SpareChannelSets[4];

    // ---- ChannelSettings (256-17,639: the threshold-enable pairs run over
    // the unused bytes 17,436-17,639 of FunctionChannelSettings)
    uint8_t ChannelType[kAnalogChannelSlots];
    // Holds analog channels only. Index 204 would be byte 460 + 204 = 664, which is
    // VerticalSensitivity[0], so a loop over all 244 channels must not touch the arrays of
    // kAnalogChannelSlots elements.
    uint8_t SubKind[kAnalogChannelSlots];
    uint8_t VerticalSensitivity[kAnalogChannelSlots];
    // Floats here and below fall on offsets divisible by four, yet the struct has alignment 1, so
    // the compiler may not assume this when it loads them.
    float shunt[kAnalogChannelSlots];
    uint8_t ptWires[kAnalogChannelSlots];
    uint8_t thermocouple[kAnalogChannelSlots];
    uint8_t compensationSF[kAnalogChannelSlots];
    uint8_t temperatureUnit[kAnalogChannelSlots];
    uint8_t filtreEnable[kAnalogChannelSlots];
    float ChannelSpare[kAnalogChannelSlots];
    float filter[kAnalogChannelSlots];
    uint8_t function[kAnalogChannelSlots];       // ScalingLaw 0..8
    // From here to formatISO the two array lengths alternate, so check the bound of each array
    // before indexing it with a function channel. range itself has 244 slots: function channel n
    // is range[204 + n].
    float range[kChannelSlots];
    float zeroPosition[kChannelSlots];
    // The four coefficients of one channel are spread over four arrays, 976 bytes apart. For
    // channel 10 they are at 6,532, 7,508, 8,484 and 9,460. Copying a channel therefore means
    // copying one element from each array; no single block holds it.
    float coeffFoncA[kChannelSlots];
    float coeffFoncB[kChannelSlots];
    float coeffFoncC[kChannelSlots];
    float coeffFoncD[kChannelSlots];
    // Signed, so a file byte of 246 reads as -10. Going through an unsigned type on the way would
    // turn it into a large positive position.
    int8_t positionEcran[kChannelSlots];
    uint8_t thickness[kChannelSlots];
    uint32_t color[kChannelSlots];
    uint8_t ChannelTraceHeight[kChannelSlots];
    uint8_t SpareChannelBytesA[kChannelSlots];
    // Analog channels only again, like the two arrays that follow; SpareChannelWords then returns
    // to all 244 channels.
    uint8_t SamplingPeriodCode[kAnalogChannelSlots];
    uint8_t ChannelSpareSwitch[kAnalogChannelSlots];
    int16_t ChannelOffset[kAnalogChannelSlots];
    int16_t SpareChannelWords[kChannelSlots];
    // The last array with 204 elements in this section. At 816 bytes it ends at 14,468, where the
    // byte arrays for all channels continue.
    float ptResistance[kAnalogChannelSlots];
    uint8_t SpareChannelBytesB[kChannelSlots];
    uint8_t SpareChannelBytesC[kChannelSlots];
    uint8_t formatISO[kChannelSlots];
    // Channel 243 starts at 15,200 + 8 x 243 = 17,144 and ends at 17,151, directly before the
    // enable pairs.
    ChannelThresholds Thresholds[kChannelSlots];             // {S1, S2} per channel, 15,200 + 8 c
    // Channels 0..141 use the bytes up to 17,435. The other 102 channels use the 204 bytes from
    // 17,436 on, which a byte array indexed by channel number from 17,436 would count as its
    // entries for analog channels. Addressing such an array with a channel below 204 would
    // overwrite enable bytes.
    ChannelThresholdEnables ThresholdEnables[kChannelSlots]; // {S1Enable, S2Enable}, 17,152 + 2 c

    // ---- FunctionChannelSettings (17,436-17,759; index n = function channel
    // 204 + n; the arrays are addressed as byte 17,436 + channel number, so
    // bytes 17,436-17,639 are the tail of ThresholdEnables above)
    uint8_t func_chX[kFunctionChannelCount];
    // Indexed from 0, unlike range or color, which take the channel number. Channel 210 has its
    // second operand in func_chY[6], byte 17,686, but its range in range[210]; subtract
    // kFunctionChannelFirst before using the three func arrays.
    uint8_t func_chY[kFunctionChannelCount];
    // The order of the operands matters for codes 1 and 3. With X = 3, Y = 5 and code 1 in element
    // 0, channel 204 is channel 3 minus channel 5.
    uint8_t func_operation[kFunctionChannelCount];   // 0 "+", 1 "-", 2 "x", 3 "/"

    // ---- StartTriggerSettings (17,760-17,935)
    uint8_t StartTriggerKind;
    uint8_t StartTriggerOption;
    // Brings SlopePeriodIndex to 17,764, a multiple of four. The packing adds no such gap by
    // itself.
    uint8_t Reserved17762[2];
    uint32_t SlopePeriodIndex;
    // Takes 160 bytes, up to the date at 17,928. ConditionRecord is used for start, stop, chart
    // and alarms alike, so a change of its size moves fields in four sections.
    ConditionRecord StartCondition;
    uint8_t StartDateTime[6];        // TriggerDateTimeIndex
    uint8_t Reserved17934[2];

    // ---- StopTriggerSettings (17,936-18,111)
    uint8_t StopTriggerKind;
    uint8_t StopTriggerOption;
    // The stop section repeats the start section 176 bytes further on: its condition is at 17,944
    // against 17,768 and its date at 18,104 against 17,928. This byte is the exception, as its
    // counterpart in the start section is reserved.
    uint8_t StopTriggerCount;
    uint8_t Reserved17939;
    uint32_t StopTriggerWord;
    ConditionRecord StopCondition;
    uint8_t StopDateTime[6];         // TriggerDateTimeIndex
    uint8_t Reserved18110[2];

    // ---- RecordingSettings (18,112-18,908)
    uint8_t ChartStopKind;
    uint8_t Rearm;
    uint8_t Reserved18114;
    uint8_t PeriodicRestart;
    uint8_t Reserved18116;
    // Smallest unit first, as in the trigger dates: an interval of 1 day, 2 hours and 30 minutes
    // is stored as 30, 2, 1.
    uint8_t RestartInterval[3];      // minutes, hours, days
    uint8_t Reserved18120[4];
    uint8_t SaveInDirectMode;
    uint8_t Reserved18125[3];
    float FileSizeLimit;
    uint8_t FileSizeMode;
    uint8_t FileSizeUnit;
    uint8_t NumericMode;
    uint8_t Reserved18135;
    uint32_t ChartSpeedIndex;
    uint32_t SamplingPeriodIndex;
    uint8_t ChartSpeedOption;
    uint8_t ExternalClock;
    uint8_t Reserved18146[2];
    uint32_t SpeedIndex;
    uint32_t SamplingSpeedIndex;
    uint8_t Reserved18156[4];
    uint8_t MemoryBlocks;
    // Signed, unlike the bytes around it, so negative percentages can be stored; keep the sign
    // when copying it through another type.
    int8_t PreTriggerPercent;
    uint8_t SaveFile;
    uint8_t PlotRun;
    uint8_t SamplesPerMm;
    uint8_t DisplayKind;
    uint8_t PaperMode;
    uint8_t CursorChannel;
    uint8_t MoreYChannels;
    uint8_t XChannel;
    uint8_t GridPattern;
    uint8_t GridOption;
    // This layout and the two extra arrays behind it take 248 + 244 + 244 = 736 bytes. The network
    // analysis has the same group of three at 21,876, so the chart and the analysis keep separate
    // bands for the same channel.
    TraceLayout ChartLayout;
    uint8_t ChartLayoutExtraA[kChannelSlots];
    uint8_t ChartLayoutExtraB[kChannelSlots];
    // Closes the recording section at an odd offset. The display options start at 18,909 and
    // regain a multiple of four only with the two reserved bytes before DisplayTimeBaseIndex.
    uint8_t Reserved18908;

    // ---- DisplayOptions (18,909-19,099)
    uint8_t AnnotationOption1;
    uint8_t AnnotationOption2;
    uint8_t AnnotationInterval;
    uint8_t AnnotationSpacing;
    uint8_t AnnotateChannelNumbers;
    uint8_t AnnotateChannelNames;
    uint8_t AnnotateBoundary;
    uint8_t AnnotationClock;
    uint8_t AnnotationType;
    uint8_t Reserved18918[2];
    uint32_t DisplayTimeBaseIndex;
    uint8_t ViewOption;
    uint8_t ShowBoundary;
    uint8_t BoundaryMultiple;
    uint8_t NumericDisplay;
    uint8_t NewWindow;
    uint8_t Reserved18929;
    uint8_t DisplayTriggerChannel;
    // Signed, so levels below zero can be stored, while the edge and position beside it are
    // unsigned.
    int8_t DisplayTriggerLevel;
    uint8_t DisplayTriggerEdge;
    uint8_t DisplayTriggerPosition;
    uint16_t LogicTraceHeight;
    uint8_t LogicPosition;
    uint8_t ChartStartMode;
    uint8_t Reserved18938[2];
    // Ends at 19,100, where the alarms begin. The same record type as the start and stop
    // conditions lets code that takes a ConditionRecord pointer work on it too.
    ConditionRecord ChartCondition;  // the third condition

    // ---- AlarmSettings (19,100-20,075)
    uint8_t AlarmKind[4];
    uint8_t Reserved19104[4];
    // Six conditions stand against four alarm kinds, so the two arrays need their own loop bounds.
    // The last condition starts at 19,108 + 5 x 160 = 19,908.
    ConditionRecord AlarmCondition[6];
    uint8_t Reserved20068[8];

    // ---- DisplaySettings (20,076-21,107)
    uint8_t ValueLabelsShown;
    uint8_t Reserved20077[3];
    uint32_t BackgroundColour;
    uint32_t GridColour;
    uint32_t CursorColour;
    uint32_t TemplateColour;
    uint8_t TimeAxisAbsolute;
    uint8_t CursorMenuMode;
    uint8_t DateFormat;
    uint8_t RecordingRateClass;
    uint8_t RecordingMedium;
    uint8_t PlotBmpFile;
    uint8_t Reserved20102;
    uint8_t CursorOption;
    uint32_t NumericTimeBaseIndex;
    uint16_t PulsesPerMm;
    uint8_t DisableTrigger;
    uint8_t TimeBaseFromChart;
    uint8_t EditionPanelMode;
    uint8_t Reserved20113[3];
    uint32_t FilePreTriggerLength;
    uint16_t SparePercent;
    uint8_t Reserved20122[2];
    ChannelSet DisplayedChannels;
    // One colour for each of the 32 logic channels, the same number as kLogicNameSlots; both have
    // to agree where one index is used for name and colour.
    uint32_t LogicColour[32];
    uint8_t ChartBandOption;
    uint8_t LogicBandOption;
    uint8_t Reserved20290[2];
    ChannelSet ChartChannels;
    uint32_t StreamWord;
    uint8_t SpeedCheckOption;
    uint8_t Reserved20333;
    uint8_t HarmonicExportOn;
    uint8_t ChartLengthLimit;
    uint8_t ChartOption;
    uint8_t Reserved20337[3];
    // Power-analysis inputs, one element per input group; the analysis
    // reads element 0, the older formats' import writes groups 0..2.
    uint8_t VoltageInputMode[4];     // 0 direct, 1 voltage transformer
    uint8_t CurrentInputMode[4];     // 0 clamp, 1 shunt, 2 current transformer
    // The steps are uneven, so the factor has to come from a table and not from a formula. A
    // VtRatio of 2.0 means 20 with code 3 and 2,000 with code 4.
    uint8_t VtRatioUnit[4];          // 0..4: ratio times 10^-3, 10^-1, 1, 10, 10^3
    // Code 0 gives a thousandth, code 1 the plain unit and code 2 a thousand: a nominal voltage of
    // 20 with code 2 stands for 20,000 V. Codes are not interchangeable with those of VtRatioUnit,
    // where code 1 means a tenth.
    uint8_t NominalVoltageUnit[4];   // unit code c: times 10^(3 (c - 1))
    uint8_t NominalCurrentUnit[4];
    uint8_t CtPrimaryUnit[4];
    uint8_t CtSecondaryUnit[4];
    // The value alone is not the ratio; it has to be multiplied by the factor of VtRatioUnit with
    // the same index.
    float VtRatio[4];
    float NominalVoltage[4];
    float NominalCurrent[4];
    float CtPrimary[4];
    // Zero is a marker here and not a rated current, so test for it before dividing CtPrimary by
    // this value.
    float CtSecondary[4];            // 0.0: three-phase with two measured currents
    float SpareRatio[4];             // read by nothing
    // Moves the five texts to the odd offset 20,465. They take 620 bytes, and the three reserved
    // bytes behind them bring MarkerColour back to a multiple of four at 21,088.
    uint8_t SpareTextsLead;
    char SpareTexts[5][124];
    uint8_t Reserved21085[3];
    uint32_t MarkerColour[5];

    // ---- NetworkAnalysisSettings (21,108-23,411)
    uint8_t Reserved21108;
    uint8_t ReadoutCount;
    ReadoutRow ReadoutRows[5];
    // Lies directly behind the five rows, but ReadoutRows[5] is outside that array for the
    // compiler. Reach it by name, and keep a loop over ReadoutRows within five rows whatever
    // ReadoutCount says.
    ReadoutRow SixthReadoutRow;      // written only by the import of 74,600-byte files
    uint8_t AnalysisMode;
    uint8_t Reserved21123;
    uint8_t NetworkType;
    uint8_t ConnectionVariant;       // 0 four-wire, 1 three-wire (two wattmeters)
    // A loop driven by this count has to stay within kAnalysisItemSlots, since the byte itself can
    // hold up to 255.
    uint8_t AnalysisItemCount;
    uint8_t Reserved21127;
    uint8_t NominalFrequency;        // Hz, when no frequency can be measured
    // Together with the frequency this sets the length of a window: 10 periods at 50 Hz last 200
    // ms, at 60 Hz about 167 ms.
    uint8_t PeriodsPerWindow;        // network periods per measurement window
    // The position selects the view, so element 2 belongs to the phasors. Reordering the four
    // would change the meaning of stored files.
    uint8_t ViewOptions[4];          // harmonics, waveform, phasors, read-out list
    uint8_t HarmonicSource;          // 0 voltages, 1 currents, 2 both, 3 one input
    // Has a meaning only when HarmonicSource is 3; for the other sources the value is left aside.
    uint8_t HarmonicInput;           // the input shown for HarmonicSource 3
    uint8_t HarmonicRank;
    uint8_t Reserved21137[7];
    // Parallel to the two window arrays: slot k has its word at 21,144 + 4 k and its limits at
    // 21,388 + 4 k and 21,632 + 4 k. Moving or deleting an item has to move all three.
    uint32_t ItemDescriptors[kAnalysisItemSlots];   // EpaItem words
    // A share of the range and not a physical value: 2,500 is a quarter of the range and 10,000
    // its full width. It therefore keeps its place on the screen when the range of the item
    // changes.
    float ItemWindowLow[kAnalysisItemSlots];        // ten-thousandths of the item's range
    float ItemWindowHigh[kAnalysisItemSlots];
    TraceLayout AnalysisLayout;
    uint8_t AnalysisLayoutExtraA[kChannelSlots];
    uint8_t AnalysisLayoutExtraB[kChannelSlots];
    uint8_t AnalysisSpareByte;
    uint8_t Reserved22613[3];
    AnalysisExtraBlock AnalysisExtra;
    char EditionText[256];
    uint8_t Reserved22898[3];
    uint8_t AcquisitionView;
    uint8_t Reserved22902[10];
    // Voltage and current alternate: for phase p counted from 0, the voltage is element 2 p and
    // the current 2 p + 1, so I3 is element 5. The seventh trace uses element 6, and elements 7 to
    // 35 stay unused.
    uint32_t PhaseColours[36];       // U1, I1, U2, I2, U3, I3, a seventh trace; the rest unused
    // The set type made for channels is reused here with item numbers as members, so its contents
    // must not be mixed with the channel sets.
    ChannelSet ShownItems;           // items shown in the analysis view
    ChannelSet AnalysisInputs;       // analysis inputs drawn as traces
    ChannelSet AnalysisChannels3;
    // Takes the place that item 0 would have in a colour array starting at 23,164. A loop that
    // fills colours from that address instead of AnalysisItemColour would overwrite the port.
    uint32_t ModbusPort;             // element 0 of the item colour array
    // Item k is at byte 23,164 + 4 k: item 1 at 23,168 and item 60 at 23,404. Item number 0 has no
    // colour and would give the index -1.
    uint32_t AnalysisItemColour[60]; // items 1..60: item k is AnalysisItemColour[k - 1]
    uint8_t SpareByteB;
    uint8_t Reserved23409[3];

    // ---- DisplayPageSettings (23,412-24,067)
    ChannelSet MeterChannels;
    uint8_t SetupSlot;
    uint8_t DisplayView;
    // Indexed by n for channel 204 + n, like the func arrays and FunctionUnitChoice below.
    uint8_t FunctionCopyMode[kFunctionChannelCount];
    uint8_t FunctionUnitChoice[kFunctionChannelCount];
    int16_t SpareWordsB[4];
    uint8_t SpareBytesB[2];
    // Each page takes 264 bytes, so the second starts at 23,804 and the texts at 24,068. A field
    // added to DisplayPage would move the second page and all texts.
    DisplayPage CustomPage1;
    DisplayPage CustomPage2;

    // ---- SetupTexts (24,068-33,129)
    char Title[kTitleLength];
    // Directly behind the 124 title characters, so a zero here ends even a title that uses its
    // full length.
    uint8_t TitleEnd;
    uint8_t Reserved24193;
    // Printing an entry as a C string would run on into the name of the next channel, and strcpy
    // of a 27-character name would put its zero there. Copy exactly 27 bytes, fill short names
    // with blanks and trim them on reading. gSetup starts with zeros here, not blanks. Channel c
    // is at 24,194 + 27 c.
    char ChannelName[kChannelSlots][kChannelNameLength];   // blank-padded, no terminator
    // Seven bytes per channel, so most entries start at offsets that are not multiples of four;
    // this does no harm for single bytes.
    char UnitText[kChannelSlots][kUnitTextLength];
    char LogicName[kLogicNameSlots][kLogicNameLength];

    // ---- FileSettings (33,130-34,007)
    char SpareName[26];
    uint8_t Reserved33156;
    char BmpFileName[26];
    uint8_t Reserved33183;
    char StreamFileName[22];
    uint8_t Reserved33206[2];
    char RecordFilePrefix[24];
    char SpareFileText[124];
    uint8_t Reserved33356[2];
    // The texts use one byte per character, so a path has at most 256 characters, with any
    // terminator counted in. Longer paths have to be refused or cut before the copy, or they run
    // into BmpFolder.
    char RecordFolder[256];
    char BmpFolder[256];
    uint8_t ClockDisplayMode;
    // Fills the record up to 34,008 bytes. Its length counts towards the file size although it
    // holds no setting.
    uint8_t Reserved33871[137];
};

#pragma pack(pop)

// The importers and the mode functions below work on this one instance. The threshold helpers take
// the record as a parameter instead, so they also work on a copy that is being prepared.
extern SetupRecord gSetup;

// The acquisition mode as the run code reads it: direct (scrolling) when
// the acquisition switch is off; a run to file when the file switch is on;
// the power-network analysis when its switch is on (validation keeps it 0
// or 1).
inline bool DirectMode() { return gSetup.AcquisitionModeOn == 0; }
// Tests its own byte only and does not look at the acquisition switch, so it can be true together
// with DirectMode. Callers that need one exclusive mode have to choose the order of their tests.
inline bool FileMode() { return gSetup.RecordToFile == 1; }
// False for a zeroed record, in which DirectMode is true and FileMode false.
inline bool AnalysisMode() { return gSetup.AnalysisMode == 1; }

// Threshold s (0 S1, 1 S2) of channel c, and its enable byte.
inline float SetupThreshold(const SetupRecord& setup, int c, int s) {
    // Any s other than 0 selects S2, and c is not checked, so callers must keep it within 0..243.
    // The result is a copy, because a packed float cannot be bound to a reference.
    return s == 0 ? setup.Thresholds[c].S1 : setup.Thresholds[c].S2;
}
// The counterpart of SetupThreshold, needed because that one cannot hand out a float reference. It
// leaves the enable byte alone. For channel 3 and s = 1 the value goes to 15,200 + 24 + 4 =
// 15,228.
inline void SetSetupThreshold(SetupRecord& setup, int c, int s, float value) {
    if (s == 0) setup.Thresholds[c].S1 = value; else setup.Thresholds[c].S2 = value;
}
// Can return a reference because a byte has no alignment to violate, so one function serves for
// reading and writing. For channel 5 and s = 1 it refers to byte 17,152 + 10 + 1 = 17,163. The
// reference is valid only as long as the record passed in.
inline uint8_t& SetupThresholdEnable(SetupRecord& setup, int c, int s) {
    return s == 0 ? setup.ThresholdEnables[c].S1Enable : setup.ThresholdEnables[c].S2Enable;
}

// ---- Layout checks: size of the record and the offset of every field.
static_assert(sizeof(TraceLayout) == 248);
static_assert(offsetof(TraceLayout, BandCount) == 0);
static_assert(offsetof(TraceLayout, Reserved1) == 1);
static_assert(offsetof(TraceLayout, Band) == 4);
static_assert(sizeof(ReadoutRow) == 2);
static_assert(offsetof(ReadoutRow, Channel) == 0);
static_assert(offsetof(ReadoutRow, MeasurementKind) == 1);
static_assert(sizeof(ChannelThresholds) == 8);
static_assert(offsetof(ChannelThresholds, S2) == 4);
static_assert(sizeof(ChannelThresholdEnables) == 2);
static_assert(offsetof(ChannelThresholdEnables, S2Enable) == 1);
// Also proves that the packing is in force: with normal alignment the floats would round the size
// up to 28.
static_assert(sizeof(AnalysisExtraBlock) == 26);
// Complements the offset checks, which cannot notice a wrong length of the last member.
static_assert(sizeof(SetupRecord) == kSetupRecordSize);

// SetupHeader
static_assert(offsetof(SetupRecord, FormatVersion) == 0);
static_assert(offsetof(SetupRecord, HeaderPad) == 2);
static_assert(offsetof(SetupRecord, VariantLetter) == 3);
static_assert(offsetof(SetupRecord, DeviceName) == 4);
// SetupGeneral
static_assert(offsetof(SetupRecord, ModuleCount) == 19);
static_assert(offsetof(SetupRecord, ModbusSwitch) == 20);
static_assert(offsetof(SetupRecord, TenChannelModel) == 21);
static_assert(offsetof(SetupRecord, Reserved22) == 22);
static_assert(offsetof(SetupRecord, FirmwareVersion) == 35);
static_assert(offsetof(SetupRecord, TemplateMode) == 67);
static_assert(offsetof(SetupRecord, SaveOption) == 68);
static_assert(offsetof(SetupRecord, AcquisitionModeOn) == 69);
static_assert(offsetof(SetupRecord, RecordToFile) == 70);
static_assert(offsetof(SetupRecord, PeakHysteresis) == 71);
static_assert(offsetof(SetupRecord, Reserved72) == 72);
static_assert(offsetof(SetupRecord, RecordedChannels) == 76);
// This and the next check tie the two views of the union together: the flag is the last byte
// before LogicEnabled, so a changed ChannelSet cannot silently shift one against the other.
static_assert(offsetof(SetupRecord, RecordedChannels.FunctionFlag) == 108);
static_assert(offsetof(SetupRecord, LogicEnabled) == 109);
static_assert(offsetof(SetupRecord, LogicChannelCount) == 110);
static_assert(offsetof(SetupRecord, RecordedChannelsPad) == 111);
static_assert(offsetof(SetupRecord, SpareChannelSets) == 112);
// The step from 112 to 148 fixes the size of ChannelSet at 36 bytes, which the union and the other
// sets of the record rely on.
static_assert(offsetof(SetupRecord, SpareChannelSets[1]) == 148);
static_assert(offsetof(SetupRecord, SpareChannelSets[2]) == 184);
static_assert(offsetof(SetupRecord, SpareChannelSets[3]) == 220);
// ChannelSettings
static_assert(offsetof(SetupRecord, ChannelType) == 256);
static_assert(offsetof(SetupRecord, SubKind) == 460);
static_assert(offsetof(SetupRecord, VerticalSensitivity) == 664);
static_assert(offsetof(SetupRecord, shunt) == 868);
static_assert(offsetof(SetupRecord, ptWires) == 1684);
static_assert(offsetof(SetupRecord, thermocouple) == 1888);
static_assert(offsetof(SetupRecord, compensationSF) == 2092);
static_assert(offsetof(SetupRecord, temperatureUnit) == 2296);
static_assert(offsetof(SetupRecord, filtreEnable) == 2500);
static_assert(offsetof(SetupRecord, ChannelSpare) == 2704);
static_assert(offsetof(SetupRecord, filter) == 3520);
static_assert(offsetof(SetupRecord, function) == 4336);
static_assert(offsetof(SetupRecord, range) == 4540);
static_assert(offsetof(SetupRecord, zeroPosition) == 5516);
static_assert(offsetof(SetupRecord, coeffFoncA) == 6492);
static_assert(offsetof(SetupRecord, coeffFoncB) == 7468);
static_assert(offsetof(SetupRecord, coeffFoncC) == 8444);
static_assert(offsetof(SetupRecord, coeffFoncD) == 9420);
static_assert(offsetof(SetupRecord, positionEcran) == 10396);
static_assert(offsetof(SetupRecord, thickness) == 10640);
static_assert(offsetof(SetupRecord, color) == 10884);
static_assert(offsetof(SetupRecord, ChannelTraceHeight) == 11860);
static_assert(offsetof(SetupRecord, SpareChannelBytesA) == 12104);
static_assert(offsetof(SetupRecord, SamplingPeriodCode) == 12348);
static_assert(offsetof(SetupRecord, ChannelSpareSwitch) == 12552);
static_assert(offsetof(SetupRecord, ChannelOffset) == 12756);
static_assert(offsetof(SetupRecord, SpareChannelWords) == 13164);
static_assert(offsetof(SetupRecord, ptResistance) == 13652);
static_assert(offsetof(SetupRecord, SpareChannelBytesB) == 14468);
static_assert(offsetof(SetupRecord, SpareChannelBytesC) == 14712);
static_assert(offsetof(SetupRecord, formatISO) == 14956);
static_assert(offsetof(SetupRecord, Thresholds) == 15200);
static_assert(offsetof(SetupRecord, Thresholds[0].S1) == 15200);
static_assert(offsetof(SetupRecord, Thresholds[0].S2) == 15204);
static_assert(offsetof(SetupRecord, ThresholdEnables) == 17152);
static_assert(offsetof(SetupRecord, ThresholdEnables[0].S1Enable) == 17152);
static_assert(offsetof(SetupRecord, ThresholdEnables[0].S2Enable) == 17153);
// Confirms that the enable pair of channel 142 starts exactly where the byte addressing of the
// function channels has its origin: 17,152 + 2 x 142 = 17,436.
static_assert(offsetof(SetupRecord, ThresholdEnables[142]) == 17436);
// FunctionChannelSettings
static_assert(offsetof(SetupRecord, func_chX) == 17640);
// The same offset as above, now derived from kFunctionChannelFirst, so the build stops if that
// constant leaves 204.
static_assert(offsetof(SetupRecord, func_chX) == 17436 + kFunctionChannelFirst);
// 40 bytes after func_chX, which holds kFunctionChannelCount to 40.
static_assert(offsetof(SetupRecord, func_chY) == 17680);
static_assert(offsetof(SetupRecord, func_operation) == 17720);
// StartTriggerSettings
static_assert(offsetof(SetupRecord, StartTriggerKind) == 17760);
static_assert(offsetof(SetupRecord, StartTriggerOption) == 17761);
static_assert(offsetof(SetupRecord, Reserved17762) == 17762);
static_assert(offsetof(SetupRecord, SlopePeriodIndex) == 17764);
static_assert(offsetof(SetupRecord, StartCondition) == 17768);
// Holds ConditionRecord to 160 bytes, the distance from 17,768.
static_assert(offsetof(SetupRecord, StartDateTime) == 17928);
static_assert(offsetof(SetupRecord, Reserved17934) == 17934);
// StopTriggerSettings
static_assert(offsetof(SetupRecord, StopTriggerKind) == 17936);
static_assert(offsetof(SetupRecord, StopTriggerOption) == 17937);
static_assert(offsetof(SetupRecord, StopTriggerCount) == 17938);
static_assert(offsetof(SetupRecord, Reserved17939) == 17939);
static_assert(offsetof(SetupRecord, StopTriggerWord) == 17940);
static_assert(offsetof(SetupRecord, StopCondition) == 17944);
static_assert(offsetof(SetupRecord, StopDateTime) == 18104);
static_assert(offsetof(SetupRecord, Reserved18110) == 18110);
// RecordingSettings
static_assert(offsetof(SetupRecord, ChartStopKind) == 18112);
static_assert(offsetof(SetupRecord, Rearm) == 18113);
static_assert(offsetof(SetupRecord, Reserved18114) == 18114);
static_assert(offsetof(SetupRecord, PeriodicRestart) == 18115);
static_assert(offsetof(SetupRecord, Reserved18116) == 18116);
static_assert(offsetof(SetupRecord, RestartInterval) == 18117);
static_assert(offsetof(SetupRecord, Reserved18120) == 18120);
static_assert(offsetof(SetupRecord, SaveInDirectMode) == 18124);
static_assert(offsetof(SetupRecord, Reserved18125) == 18125);
static_assert(offsetof(SetupRecord, FileSizeLimit) == 18128);
static_assert(offsetof(SetupRecord, FileSizeMode) == 18132);
static_assert(offsetof(SetupRecord, FileSizeUnit) == 18133);
static_assert(offsetof(SetupRecord, NumericMode) == 18134);
static_assert(offsetof(SetupRecord, Reserved18135) == 18135);
static_assert(offsetof(SetupRecord, ChartSpeedIndex) == 18136);
static_assert(offsetof(SetupRecord, SamplingPeriodIndex) == 18140);
static_assert(offsetof(SetupRecord, ChartSpeedOption) == 18144);
static_assert(offsetof(SetupRecord, ExternalClock) == 18145);
static_assert(offsetof(SetupRecord, Reserved18146) == 18146);
static_assert(offsetof(SetupRecord, SpeedIndex) == 18148);
static_assert(offsetof(SetupRecord, SamplingSpeedIndex) == 18152);
static_assert(offsetof(SetupRecord, Reserved18156) == 18156);
static_assert(offsetof(SetupRecord, MemoryBlocks) == 18160);
static_assert(offsetof(SetupRecord, PreTriggerPercent) == 18161);
static_assert(offsetof(SetupRecord, SaveFile) == 18162);
static_assert(offsetof(SetupRecord, PlotRun) == 18163);
static_assert(offsetof(SetupRecord, SamplesPerMm) == 18164);
static_assert(offsetof(SetupRecord, DisplayKind) == 18165);
static_assert(offsetof(SetupRecord, PaperMode) == 18166);
static_assert(offsetof(SetupRecord, CursorChannel) == 18167);
static_assert(offsetof(SetupRecord, MoreYChannels) == 18168);
static_assert(offsetof(SetupRecord, XChannel) == 18169);
static_assert(offsetof(SetupRecord, GridPattern) == 18170);
static_assert(offsetof(SetupRecord, GridOption) == 18171);
static_assert(offsetof(SetupRecord, ChartLayout) == 18172);
static_assert(offsetof(SetupRecord, ChartLayoutExtraA) == 18420);
static_assert(offsetof(SetupRecord, ChartLayoutExtraB) == 18664);
static_assert(offsetof(SetupRecord, Reserved18908) == 18908);
// DisplayOptions
static_assert(offsetof(SetupRecord, AnnotationOption1) == 18909);
static_assert(offsetof(SetupRecord, AnnotationOption2) == 18910);
static_assert(offsetof(SetupRecord, AnnotationInterval) == 18911);
static_assert(offsetof(SetupRecord, AnnotationSpacing) == 18912);
static_assert(offsetof(SetupRecord, AnnotateChannelNumbers) == 18913);
static_assert(offsetof(SetupRecord, AnnotateChannelNames) == 18914);
static_assert(offsetof(SetupRecord, AnnotateBoundary) == 18915);
static_assert(offsetof(SetupRecord, AnnotationClock) == 18916);
static_assert(offsetof(SetupRecord, AnnotationType) == 18917);
static_assert(offsetof(SetupRecord, Reserved18918) == 18918);
static_assert(offsetof(SetupRecord, DisplayTimeBaseIndex) == 18920);
static_assert(offsetof(SetupRecord, ViewOption) == 18924);
static_assert(offsetof(SetupRecord, ShowBoundary) == 18925);
static_assert(offsetof(SetupRecord, BoundaryMultiple) == 18926);
static_assert(offsetof(SetupRecord, NumericDisplay) == 18927);
static_assert(offsetof(SetupRecord, NewWindow) == 18928);
static_assert(offsetof(SetupRecord, Reserved18929) == 18929);
static_assert(offsetof(SetupRecord, DisplayTriggerChannel) == 18930);
static_assert(offsetof(SetupRecord, DisplayTriggerLevel) == 18931);
static_assert(offsetof(SetupRecord, DisplayTriggerEdge) == 18932);
static_assert(offsetof(SetupRecord, DisplayTriggerPosition) == 18933);
static_assert(offsetof(SetupRecord, LogicTraceHeight) == 18934);
static_assert(offsetof(SetupRecord, LogicPosition) == 18936);
static_assert(offsetof(SetupRecord, ChartStartMode) == 18937);
static_assert(offsetof(SetupRecord, Reserved18938) == 18938);
static_assert(offsetof(SetupRecord, ChartCondition) == 18940);
// AlarmSettings
static_assert(offsetof(SetupRecord, AlarmKind) == 19100);
static_assert(offsetof(SetupRecord, Reserved19104) == 19104);
static_assert(offsetof(SetupRecord, AlarmCondition) == 19108);
// Checks the spacing of the array elements as well as the start of the array.
static_assert(offsetof(SetupRecord, AlarmCondition[5]) == 19108 + 5 * 160);
static_assert(offsetof(SetupRecord, Reserved20068) == 20068);
// DisplaySettings
static_assert(offsetof(SetupRecord, ValueLabelsShown) == 20076);
static_assert(offsetof(SetupRecord, Reserved20077) == 20077);
static_assert(offsetof(SetupRecord, BackgroundColour) == 20080);
static_assert(offsetof(SetupRecord, GridColour) == 20084);
static_assert(offsetof(SetupRecord, CursorColour) == 20088);
static_assert(offsetof(SetupRecord, TemplateColour) == 20092);
static_assert(offsetof(SetupRecord, TimeAxisAbsolute) == 20096);
static_assert(offsetof(SetupRecord, CursorMenuMode) == 20097);
static_assert(offsetof(SetupRecord, DateFormat) == 20098);
static_assert(offsetof(SetupRecord, RecordingRateClass) == 20099);
static_assert(offsetof(SetupRecord, RecordingMedium) == 20100);
static_assert(offsetof(SetupRecord, PlotBmpFile) == 20101);
static_assert(offsetof(SetupRecord, Reserved20102) == 20102);
static_assert(offsetof(SetupRecord, CursorOption) == 20103);
static_assert(offsetof(SetupRecord, NumericTimeBaseIndex) == 20104);
static_assert(offsetof(SetupRecord, PulsesPerMm) == 20108);
static_assert(offsetof(SetupRecord, DisableTrigger) == 20110);
static_assert(offsetof(SetupRecord, TimeBaseFromChart) == 20111);
static_assert(offsetof(SetupRecord, EditionPanelMode) == 20112);
static_assert(offsetof(SetupRecord, Reserved20113) == 20113);
static_assert(offsetof(SetupRecord, FilePreTriggerLength) == 20116);
static_assert(offsetof(SetupRecord, SparePercent) == 20120);
static_assert(offsetof(SetupRecord, Reserved20122) == 20122);
static_assert(offsetof(SetupRecord, DisplayedChannels) == 20124);
static_assert(offsetof(SetupRecord, LogicColour) == 20160);
static_assert(offsetof(SetupRecord, ChartBandOption) == 20288);
static_assert(offsetof(SetupRecord, LogicBandOption) == 20289);
static_assert(offsetof(SetupRecord, Reserved20290) == 20290);
static_assert(offsetof(SetupRecord, ChartChannels) == 20292);
static_assert(offsetof(SetupRecord, StreamWord) == 20328);
static_assert(offsetof(SetupRecord, SpeedCheckOption) == 20332);
static_assert(offsetof(SetupRecord, Reserved20333) == 20333);
static_assert(offsetof(SetupRecord, HarmonicExportOn) == 20334);
static_assert(offsetof(SetupRecord, ChartLengthLimit) == 20335);
static_assert(offsetof(SetupRecord, ChartOption) == 20336);
static_assert(offsetof(SetupRecord, Reserved20337) == 20337);
static_assert(offsetof(SetupRecord, VoltageInputMode) == 20340);
static_assert(offsetof(SetupRecord, CurrentInputMode) == 20344);
static_assert(offsetof(SetupRecord, VtRatioUnit) == 20348);
static_assert(offsetof(SetupRecord, NominalVoltageUnit) == 20352);
static_assert(offsetof(SetupRecord, NominalCurrentUnit) == 20356);
static_assert(offsetof(SetupRecord, CtPrimaryUnit) == 20360);
static_assert(offsetof(SetupRecord, CtSecondaryUnit) == 20364);
static_assert(offsetof(SetupRecord, VtRatio) == 20368);
static_assert(offsetof(SetupRecord, NominalVoltage) == 20384);
static_assert(offsetof(SetupRecord, NominalCurrent) == 20400);
static_assert(offsetof(SetupRecord, CtPrimary) == 20416);
static_assert(offsetof(SetupRecord, CtSecondary) == 20432);
static_assert(offsetof(SetupRecord, SpareRatio) == 20448);
static_assert(offsetof(SetupRecord, SpareTextsLead) == 20464);
static_assert(offsetof(SetupRecord, SpareTexts) == 20465);
static_assert(offsetof(SetupRecord, Reserved21085) == 21085);
static_assert(offsetof(SetupRecord, MarkerColour) == 21088);
// NetworkAnalysisSettings
static_assert(offsetof(SetupRecord, Reserved21108) == 21108);
static_assert(offsetof(SetupRecord, ReadoutCount) == 21109);
static_assert(offsetof(SetupRecord, ReadoutRows) == 21110);
static_assert(offsetof(SetupRecord, SixthReadoutRow) == 21120);
static_assert(offsetof(SetupRecord, AnalysisMode) == 21122);
static_assert(offsetof(SetupRecord, Reserved21123) == 21123);
static_assert(offsetof(SetupRecord, NetworkType) == 21124);
static_assert(offsetof(SetupRecord, ConnectionVariant) == 21125);
static_assert(offsetof(SetupRecord, AnalysisItemCount) == 21126);
static_assert(offsetof(SetupRecord, Reserved21127) == 21127);
static_assert(offsetof(SetupRecord, NominalFrequency) == 21128);
static_assert(offsetof(SetupRecord, PeriodsPerWindow) == 21129);
static_assert(offsetof(SetupRecord, ViewOptions) == 21130);
static_assert(offsetof(SetupRecord, HarmonicSource) == 21134);
static_assert(offsetof(SetupRecord, HarmonicInput) == 21135);
static_assert(offsetof(SetupRecord, HarmonicRank) == 21136);
static_assert(offsetof(SetupRecord, Reserved21137) == 21137);
static_assert(offsetof(SetupRecord, ItemDescriptors) == 21144);
static_assert(offsetof(SetupRecord, ItemWindowLow) == 21388);
static_assert(offsetof(SetupRecord, ItemWindowHigh) == 21632);
static_assert(offsetof(SetupRecord, AnalysisLayout) == 21876);
static_assert(offsetof(SetupRecord, AnalysisLayoutExtraA) == 22124);
static_assert(offsetof(SetupRecord, AnalysisLayoutExtraB) == 22368);
static_assert(offsetof(SetupRecord, AnalysisSpareByte) == 22612);
static_assert(offsetof(SetupRecord, Reserved22613) == 22613);
static_assert(offsetof(SetupRecord, AnalysisExtra) == 22616);
static_assert(offsetof(SetupRecord, AnalysisExtra.BytesA) == 22616);
static_assert(offsetof(SetupRecord, AnalysisExtra.FloatA) == 22620);
static_assert(offsetof(SetupRecord, AnalysisExtra.FloatB) == 22624);
static_assert(offsetof(SetupRecord, AnalysisExtra.BytesB) == 22628);
static_assert(offsetof(SetupRecord, AnalysisExtra.FloatC) == 22636);
static_assert(offsetof(SetupRecord, AnalysisExtra.BytesC) == 22640);
static_assert(offsetof(SetupRecord, EditionText) == 22642);
static_assert(offsetof(SetupRecord, Reserved22898) == 22898);
static_assert(offsetof(SetupRecord, AcquisitionView) == 22901);
static_assert(offsetof(SetupRecord, Reserved22902) == 22902);
static_assert(offsetof(SetupRecord, PhaseColours) == 22912);
static_assert(offsetof(SetupRecord, ShownItems) == 23056);
static_assert(offsetof(SetupRecord, AnalysisInputs) == 23092);
static_assert(offsetof(SetupRecord, AnalysisChannels3) == 23128);
static_assert(offsetof(SetupRecord, ModbusPort) == 23164);
static_assert(offsetof(SetupRecord, AnalysisItemColour) == 23168);
static_assert(offsetof(SetupRecord, SpareByteB) == 23408);
static_assert(offsetof(SetupRecord, Reserved23409) == 23409);
// DisplayPageSettings
static_assert(offsetof(SetupRecord, MeterChannels) == 23412);
static_assert(offsetof(SetupRecord, SetupSlot) == 23448);
static_assert(offsetof(SetupRecord, DisplayView) == 23449);
static_assert(offsetof(SetupRecord, FunctionCopyMode) == 23450);
static_assert(offsetof(SetupRecord, FunctionUnitChoice) == 23490);
static_assert(offsetof(SetupRecord, SpareWordsB) == 23530);
static_assert(offsetof(SetupRecord, SpareBytesB) == 23538);
static_assert(offsetof(SetupRecord, CustomPage1) == 23540);
// Holds DisplayPage to 264 bytes, the distance from the first page.
static_assert(offsetof(SetupRecord, CustomPage2) == 23804);
// SetupTexts
static_assert(offsetof(SetupRecord, Title) == 24068);
static_assert(offsetof(SetupRecord, TitleEnd) == 24192);
static_assert(offsetof(SetupRecord, Reserved24193) == 24193);
static_assert(offsetof(SetupRecord, ChannelName) == 24194);
// Checks the product of name length and channel slots, 27 x 244 = 6,588 bytes after 24,194.
static_assert(offsetof(SetupRecord, UnitText) == 30782);
static_assert(offsetof(SetupRecord, LogicName) == 32490);
// FileSettings
static_assert(offsetof(SetupRecord, SpareName) == 33130);
static_assert(offsetof(SetupRecord, Reserved33156) == 33156);
static_assert(offsetof(SetupRecord, BmpFileName) == 33157);
static_assert(offsetof(SetupRecord, Reserved33183) == 33183);
static_assert(offsetof(SetupRecord, StreamFileName) == 33184);
static_assert(offsetof(SetupRecord, Reserved33206) == 33206);
static_assert(offsetof(SetupRecord, RecordFilePrefix) == 33208);
static_assert(offsetof(SetupRecord, SpareFileText) == 33232);
static_assert(offsetof(SetupRecord, Reserved33356) == 33356);
static_assert(offsetof(SetupRecord, RecordFolder) == 33358);
static_assert(offsetof(SetupRecord, BmpFolder) == 33614);
static_assert(offsetof(SetupRecord, ClockDisplayMode) == 33870);
// With the size check above, this leaves exactly 137 bytes for the last member.
static_assert(offsetof(SetupRecord, Reserved33871) == 33871);
