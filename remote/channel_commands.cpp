/*
 * Carries out the per-channel commands of the link: selection, naming, input type, span, filter,
 * thresholds, scaling, function sources and sampling period, and the readings. Set handlers take
 * their arguments from the shared gRemote parameter slots and write gSetup for gActiveChannel,
 * which SelectChannelCommand must have set beforehand. Where a setting affects scaling, the
 * channel is then validated and its scale applied again. Queries either put values back into the
 * same slots or build gRemoteReplyText and choose the node through which the reply goes out.
 */
#include "remote/channel_commands.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "acquisition/channel_scale_apply.h"
#include "acquisition/channel_value_texts.h"
#include "acquisition/frame_records.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "core/unit_texts.h"
#include "core/value_format.h"
#include "display/channel_texts.h"
#include "display/threshold_marks.h"
#include "power_analysis/epa_item_values.h"
#include "power_analysis/epa_items.h"
#include "display/logic_channels.h"
#include "remote/command_table.h"
#include "remote/remote_interpreter.h"
#include "remote/remote_replies.h"
#include "remote/system_commands.h"

// Raised to 1 by the handlers and not lowered in this file; whoever consumes the change has to
// reset it.
std::atomic<uint8_t> gRemoteSettingsChanged{0};

namespace {

// These numbers are stored in gSetup.ChannelType and index kTypeNodes, so a new type goes at the
// end of both; reordering would give stored setups another meaning.
enum InputType : uint8_t {
    kTypeVoltage = 0, kTypeShunt = 1, kTypePt100 = 2, kTypeThermocouple = 3, kTypeFrequency = 4,
    kTypeGauge = 5, kTypeCounter = 6, kTypePt1000 = 7, kTypeResistance = 8, kTypePwm = 9,
};
// The TYPe node of each stored input type.
constexpr int kTypeNodes[] = {
    kRemoteNodeTypeVoltage, kRemoteNodeTypeShunt, kRemoteNodeTypePt100,   kRemoteNodeTypeThermo,
    kRemoteNodeTypeFreq,    kRemoteNodeTypeGauge, kRemoteNodeTypeCounter, kRemoteNodeTypePt1000,
    kRemoteNodeTypeResistance, kRemoteNodeTypePwm,
};

// Names the four stored fields. Several keywords share one: B, X1 and K all map to kCoefB, so
// setting one overwrites the value given through another.
enum Coefficient : uint8_t { kCoefA, kCoefB, kCoefC, kCoefD };
// COEFf keyword order: A, B, C, X1, Y1, X2, Y2, Z, K, D; function channels
// exchange b and c.
constexpr Coefficient kCoefficientOfKeyword[] = {kCoefA, kCoefB, kCoefC, kCoefB, kCoefC,
                                                 kCoefA, kCoefD, kCoefA, kCoefB, kCoefD};
// Also serves QueryCoefficientCommand as the law assumed for function channels, where it has to
// stay above 1 to select the A, B, C reply.
constexpr int32_t kLastStoredScalingLaw = 8;
constexpr int kNameCharacters = kChannelNameLength - 1;
constexpr int kUnitCharacters = kUnitTextLength - 1;
constexpr uint8_t kBenchSimulation = 2;
// Scales a raw reading to 0 to 10000: raw 32768 gives 32768 * 10000 / 65535 = 5000. At raw 65535
// the product is 655350000, which still fits 32 bits.
constexpr int32_t kNormalisedFullScale = 10000;
constexpr int32_t kRawFullScale = 65535;
// The sampling periods a channel can take, in milliseconds, by code.
constexpr int32_t kChannelPeriods[] = {1, 2, 5, 10, 20, 50, 100};

// Relaxed order makes the flag a bare signal: it does not by itself make the preceding gSetup
// writes visible to another thread.
void RaiseSettingsChanged() { gRemoteSettingsChanged.store(1, std::memory_order_relaxed); }

void ClearParameterSlots() {
    memset(gRemoteIntParams, 0, sizeof gRemoteIntParams);
    memset(gRemoteRealParams, 0, sizeof gRemoteRealParams);
}

// Function channels and the logic word have no input: error 3, and a query
// answers zero values.
bool RequireInputChannel() {
    // The inputs include the special channels from kSpecialChannelFirst on, so this test passes
    // both groups; TakeTypeChannel tells them apart.
    if (gActiveChannel < kAnalogChannelSlots) return true;
    SetRemoteError(kRemoteErrorProhibitedArgument);
    ClearParameterSlots();
    return false;
}

// Validation goes first, as it may correct the settings from which the scale is then worked out.
void ApplyRemoteChannelChange() {
    ValidateChannelSettings(gActiveChannel);
    ApplyActiveChannelScale();
}

// Replaces the reply's node list with a single node, whose number must fit 8 bits.
void ReplyThroughNode(int node) {
    gReplyNodes[0] = static_cast<uint8_t>(node);
    gReplyNodeCount = 1;
}

// A set form of TYPe: channels outside [first, last] stay as they are,
// without an error.
bool TakeTypeChannel(int first, int last, uint8_t type) {
    // True means only that the type is stored. The caller still has to write the type's own
    // parameters and then call FinishTypeChange, so that validation sees them together.
    if (!RequireInputChannel()) return false;
    const int c = gActiveChannel;
    if (c < first || c > last) return false;
    gSetup.ChannelType[ChannelEntry(c, kAnalogChannelSlots)] = type;
    return true;
}

void FinishTypeChange() {
    ApplyRemoteChannelChange();
    RaiseSettingsChanged();
}

void SetAnalogType(uint8_t type) {
    if (TakeTypeChannel(0, kSpecialChannelFirst - 1, type)) FinishTypeChange();
}

void SetSpecialType(uint8_t type) {
    if (TakeTypeChannel(kSpecialChannelFirst, kAnalogChannelSlots - 1, type)) FinishTypeChange();
}

// Parameters keep their position in the command whichever array holds them: the wire count is
// integer 0, the resistance real 1. The resistance is stored in hundredths, so 1.5 becomes 150,
// and QueryProbeTypeCommand divides by 100 again.
void SetProbeType(uint8_t type) {
    if (!TakeTypeChannel(0, kSpecialChannelFirst - 1, type)) return;
    const int c = gActiveChannel;
    gSetup.ptWires[ChannelEntry(c, kAnalogChannelSlots)] = static_cast<uint8_t>(gRemoteIntParams[0]);
    gSetup.ptResistance[ChannelEntry(c, kAnalogChannelSlots)] = gRemoteRealParams[1] * 100.0f;
    FinishTypeChange();
}

// Appends at the terminator, so a handler must first empty or overwrite the reply text, or the
// previous answer stays in front. Text that does not fit is cut and the buffer stays terminated.
void AppendText(const char* text) {
    const size_t used = strnlen(gRemoteReplyText, kRemoteReplyTextSize);
    snprintf(gRemoteReplyText + used, kRemoteReplyTextSize - used, "%s", text);
}

// The sign is printed for positive values too, and the pair ends in a comma: A with 2.5 gives
// "A,+2.500E+00,".
void AppendCoefficientPair(const char* name, float value) {
    char pair[48];
    snprintf(pair, sizeof pair, "%s,%-+10.3E,", name, static_cast<double>(value));
    AppendText(pair);
}

float CoefficientOf(int c, Coefficient which) {
    switch (which) {
    case kCoefA: return gSetup.coeffFoncA[c];
    case kCoefB: return gSetup.coeffFoncB[c];
    case kCoefC: return gSetup.coeffFoncC[c];
    default: return gSetup.coeffFoncD[c];
    }
}

// The code of the tick's last slow pass, which it stores under the data
// lock the reply is built under.
void AppendChannelReading(int c) {
    char value[kValueTextSize + 8];
    const int32_t raw = gChannelValues[c];
    // Unit 0 gives the reading as formatted text; any other unit gives the normalised number,
    // padded to five characters.
    if (gRemoteReadingUnit == 0) {
        FormatRawWithLimits(value, c, raw, 1, 1);
    } else {
        snprintf(value, sizeof value, "%5d", raw * kNormalisedFullScale / kRawFullScale);
    }
    char entry[sizeof value + 8];
    // The keyword table is shifted by one entry against the channel index: channel 0 takes keyword
    // 1.
    snprintf(entry, sizeof entry, "%s:%s,", gChannelKeywords[c + 1], value);
    AppendText(entry);
}

// RANGE and CALDEC: span and zero from the first two reals, then the
// screen position; false when the channel has no span.
bool StoreSpan(int8_t position) {
    const int c = SelectedChannelIn(kChannelSlots);
    if (c < 0) return false;
    gSetup.range[ChannelEntry(c, kChannelSlots)] = gRemoteRealParams[0];
    gSetup.zeroPosition[ChannelEntry(c, kChannelSlots)] = gRemoteRealParams[1];
    gSetup.positionEcran[ChannelEntry(c, kChannelSlots)] = position;
    ApplyRemoteChannelChange();
    return true;
}

// Overwrites the reply text instead of appending, so anything that follows the span has to be
// added after this call.
void ReplySpan(int c) {
    snprintf(gRemoteReplyText, kRemoteReplyTextSize, "%-+10.3E,%-+10.3E", static_cast<double>(gSetup.range[c]),
             static_cast<double>(gSetup.zeroPosition[c]));
}

// The search starts at 1 because code 0 is also the fallback: 20 ms gives code 4, while an
// unlisted 30 ms gives code 0, the 1 ms period.
int32_t PeriodCodeOfMilliseconds(int32_t milliseconds) {
    for (int32_t code = 1; code < static_cast<int32_t>(std::size(kChannelPeriods)); ++code) {
        if (kChannelPeriods[code] == milliseconds) return code;
    }
    return 0;
}

}  // namespace

// The argument sets the scope: kChannelSlots admits function channels, kAnalogChannelSlots only
// inputs. On refusal it records error 3 and returns -1, which callers must test before indexing.
// Unlike RequireInputChannel, it leaves the parameter slots as they were.
int SelectedChannelIn(int entries) {
    const int c = gActiveChannel;
    if (c < entries) return c;
    SetRemoteError(kRemoteErrorProhibitedArgument);
    return -1;
}

void SelectReplyText() { gRemoteIntParams[0] = 0; }

void SelectChannelCommand() {
    // Channels count from 1 on the link and from 0 in the setup. Number 0 wraps to 255 here, so
    // the clamp has to come before the index becomes active.
    uint8_t channel = static_cast<uint8_t>(gRemoteIntParams[0] - 1);
    ClampChannelIndex(&channel);
    gActiveChannel = channel;
    RaiseSettingsChanged();
}

// Answers in two parts, the channel number counted from 1 and then its reading, each through its
// own node.
void QueryChannelCommand() {
    gRemoteIntParams[0] = gActiveChannel + 1;
    FormatChannelValueForRemote(gActiveChannel, gRemoteReplyText);
    gReplyNodes[0] = static_cast<uint8_t>(kRemoteNodeChannel);
    gReplyNodes[1] = static_cast<uint8_t>(kRemoteNodeChannelReply);
    gReplyNodeCount = 2;
}

// In power analysis the readings are the analysis items in use, each as
// its read-out line shows it.
void QueryReadingsCommand() {
    // AppendText continues whatever text is present, so the reply starts empty even when no
    // channel or item follows.
    gRemoteReplyText[0] = 0;
    if (gSetup.AnalysisMode != 0) {
        // The stored count is capped at the number of slots, so the loop cannot run past the item
        // table.
        const int count = gSetup.AnalysisItemCount < kAnalysisItemSlots ? gSetup.AnalysisItemCount : kAnalysisItemSlots;
        for (int item = 0; item < count; ++item) {
            if (EpaItemKind(gEpaItems[item]) == kEpaItemLogic) {
                char bits[kLogicInputs + 1];
                FormatLogicInputBits(bits);
                AppendText("Log=");
                AppendText(bits);
            } else {
                char readout[kEpaReadoutTextSize];
                FormatEpaReadout(readout, item);
                AppendText(readout);
            }
            AppendText(",");
        }
        // The analysis items replace the channel readings; the two are not mixed in one reply.
        ReplyThroughNode(kRemoteNodeRdcReply);
        return;
    }
    for (int c = 0; c < kChannelSlots; ++c) {
        if (ChannelSetHas(gSetup.RecordedChannels, c) != 0) AppendChannelReading(c);
    }
    // The logic bits close the list, and no comma follows them here, whereas each channel entry
    // ends in one.
    if (gSetup.LogicEnabled == 1) {
        char bits[kLogicInputs + 1];
        FormatLogicInputBits(bits);
        AppendText("Log=");
        AppendText(bits);
    }
    ReplyThroughNode(kRemoteNodeRdcReply);
}

void SetChannelNameCommand() {
    const int c = SelectedChannelIn(kChannelSlots);
    if (c < 0) return;
    char* name = gSetup.ChannelName[ChannelEntry(c, kChannelSlots)];
    // The field is filled with spaces before the copy, so a shorter name leaves no characters of
    // the old one behind. At most kNameCharacters are taken, and the last byte is kept for the
    // terminator.
    memset(name, ' ', kNameCharacters);
    memcpy(name, gRemoteStringParam, strnlen(gRemoteStringParam, kNameCharacters));
    name[kNameCharacters] = 0;
    RaiseSettingsChanged();
}

void QueryChannelNameCommand() {
    const int c = SelectedChannelIn(kChannelSlots);
    if (c < 0) return;
    GetTrimmedChannelName(gRemoteStringParam, static_cast<uint8_t>(c));
}

void SetRangeCommand() {
    // The screen position is the third parameter, after the two reals that StoreSpan reads itself.
    // A refused channel raises no change flag.
    if (StoreSpan(static_cast<int8_t>(gRemoteIntParams[2]))) RaiseSettingsChanged();
}

void QueryRangeCommand() {
    const int c = SelectedChannelIn(kChannelSlots);
    if (c < 0) return;
    // ReplySpan has to run first, as it rewrites the text to which the position is appended.
    ReplySpan(c);
    const size_t used = strnlen(gRemoteReplyText, kRemoteReplyTextSize);
    snprintf(gRemoteReplyText + used, kRemoteReplyTextSize - used, ",%3d", gSetup.positionEcran[c]);
    ReplyThroughNode(kRemoteNodeRangeQuery);
}

// The command has no effect: its query answers the state it stands in.
void QueryOffAutoCommand() { gRemoteIntParams[0] = 0; }

// Zero or a negative frequency switches the filter off but keeps the stored frequency. Function
// channels and the logic word are passed over without an error, while the query reports one.
void SetFilterCommand() {
    const int c = gActiveChannel;
    if (c >= kAnalogChannelSlots) return;
    const float frequency = gRemoteRealParams[0];
    if (frequency > 0.0f) {
        gSetup.filtreEnable[ChannelEntry(c, kAnalogChannelSlots)] = 1;
        gSetup.filter[ChannelEntry(c, kAnalogChannelSlots)] = frequency;
    } else {
        gSetup.filtreEnable[ChannelEntry(c, kAnalogChannelSlots)] = 0;
    }
    ApplyRemoteChannelChange();
    RaiseSettingsChanged();
}

void QueryFilterCommand() {
    if (!RequireInputChannel()) return;
    const int c = gActiveChannel;
    // A filter that is off is told as 0, the same value that switches it off in the set form.
    gRemoteRealParams[0] = gSetup.filtreEnable[c] != 0 ? gSetup.filter[c] : 0.0f;
}

void QueryInputTypeCommand() {
    if (!RequireInputChannel()) return;
    // Cleared first, so that no parameter of an earlier command goes out as part of the type's
    // answer.
    ClearParameterSlots();
    const uint8_t type = gSetup.ChannelType[gActiveChannel];
    // The reply goes through the node of the stored type; a value beyond the table is answered as
    // voltage.
    ReplyThroughNode(type < std::size(kTypeNodes) ? kTypeNodes[type] : kRemoteNodeTypeVoltage);
}

void SetVoltageTypeCommand() { SetAnalogType(kTypeVoltage); }

void SetShuntTypeCommand() {
    if (!TakeTypeChannel(0, kSpecialChannelFirst - 1, kTypeShunt)) return;
    // Stored before FinishTypeChange, so that validation and scaling work with the new shunt
    // value.
    gSetup.shunt[ChannelEntry(gActiveChannel, kAnalogChannelSlots)] = gRemoteRealParams[0];
    FinishTypeChange();
}

void QueryShuntTypeCommand() { gRemoteRealParams[0] = gSetup.shunt[gActiveChannel]; }

void SetFrequencyTypeCommand() { SetSpecialType(kTypeFrequency); }

void SetPt100TypeCommand() { SetProbeType(kTypePt100); }

void QueryProbeTypeCommand() {
    gRemoteIntParams[0] = gSetup.ptWires[gActiveChannel];
    gRemoteRealParams[1] = gSetup.ptResistance[gActiveChannel] / 100.0f;
}

void SetThermocoupleTypeCommand() {
    if (!TakeTypeChannel(0, kSpecialChannelFirst - 1, kTypeThermocouple)) return;
    const int c = ChannelEntry(gActiveChannel, kAnalogChannelSlots);
    gSetup.thermocouple[c] = static_cast<uint8_t>(gRemoteIntParams[0]);
    gSetup.compensationSF[c] = static_cast<uint8_t>(gRemoteIntParams[1]);
    gSetup.temperatureUnit[c] = static_cast<uint8_t>(gRemoteIntParams[2]);
    FinishTypeChange();
}

void QueryThermocoupleTypeCommand() {
    const int c = gActiveChannel;
    gRemoteIntParams[0] = gSetup.thermocouple[c];
    gRemoteIntParams[1] = gSetup.compensationSF[c];
    gRemoteIntParams[2] = gSetup.temperatureUnit[c];
}

void SetCounterTypeCommand() { SetSpecialType(kTypeCounter); }
void SetPwmTypeCommand() { SetSpecialType(kTypePwm); }
void SetPt1000TypeCommand() { SetProbeType(kTypePt1000); }
void SetResistanceTypeCommand() { SetAnalogType(kTypeResistance); }

void SetTemperatureUnitCommand() {
    if (!RequireInputChannel()) return;
    gSetup.temperatureUnit[ChannelEntry(gActiveChannel, kAnalogChannelSlots)] =
        static_cast<uint8_t>(gRemoteIntParams[0]);
    ApplyRemoteChannelChange();
    RaiseSettingsChanged();
}

void QueryTemperatureUnitCommand() {
    if (!RequireInputChannel()) return;
    gRemoteIntParams[0] = gSetup.temperatureUnit[gActiveChannel];
}

void SetThresholdCommand() {
    const int c = SelectedChannelIn(kChannelSlots);
    if (c < 0) return;
    // Index 0 is the threshold that the query names S1, index 1 is S2.
    const int s = gRemoteIntParams[0];
    SetupThresholdEnable(gSetup, ChannelEntry(c, kChannelSlots), s) = static_cast<uint8_t>(gRemoteIntParams[1]);
    SetSetupThreshold(gSetup, ChannelEntry(c, kChannelSlots), s, gRemoteRealParams[2]);
    // The marks are updated after both the enable and the level are stored, so they follow the new
    // pair.
    UpdateChannelThresholdMarks(c);
    RaiseSettingsChanged();
}

void QueryThresholdCommand() {
    const int c = SelectedChannelIn(kChannelSlots);
    if (c < 0) return;
    gRemoteReplyText[0] = 0;
    // Both thresholds are always told, a disabled one with its level:
    // "S1,ON,+1.000E+00,S2,OFF,+0.000E+00,".
    for (int s = 0; s < 2; ++s) {
        char entry[48];
        snprintf(entry, sizeof entry, "S%d,%s,%-+10.3E,", s + 1, SetupThresholdEnable(gSetup, c, s) != 0 ? "ON" : "OFF",
                 static_cast<double>(SetupThreshold(gSetup, c, s)));
        AppendText(entry);
    }
    ReplyThroughNode(kRemoteNodeThresholdQuery);
}

// Laws 9 and 10 have no place in the stored field: refused rather than
// kept until the next validation turns them into another law.
void SetScalingLawCommand() {
    if (!RequireInputChannel()) return;
    // Law 8 is still accepted and 9 is refused; a refusal leaves the stored law and the scale
    // untouched.
    if (gRemoteIntParams[0] > kLastStoredScalingLaw) {
        SetRemoteError(kRemoteErrorProhibitedArgument);
        return;
    }
    gSetup.function[ChannelEntry(gActiveChannel, kAnalogChannelSlots)] = static_cast<uint8_t>(gRemoteIntParams[0]);
    ApplyRemoteChannelChange();
    RaiseSettingsChanged();
}

void QueryScalingLawCommand() {
    if (!RequireInputChannel()) return;
    gRemoteIntParams[0] = gSetup.function[gActiveChannel];
}

void SetCoefficientCommand() {
    const int c = SelectedChannelIn(kChannelSlots);
    if (c < 0) return;
    // The first parameter is the keyword's place in the list, 0 to 9, so the table must keep one
    // entry for each keyword in that order.
    Coefficient which = kCoefficientOfKeyword[gRemoteIntParams[0]];
    // For a function channel keyword B writes coeffFoncC and C writes coeffFoncB. The second test
    // must remain an else, or the first exchange would be undone at once.
    if (c >= kFunctionChannelFirst && which == kCoefB) {
        which = kCoefC;
    } else if (c >= kFunctionChannelFirst && which == kCoefC) {
        which = kCoefB;
    }
    const int entry = ChannelEntry(c, kChannelSlots);
    const float value = gRemoteRealParams[1];
    switch (which) {
    case kCoefA: gSetup.coeffFoncA[entry] = value; break;
    case kCoefB: gSetup.coeffFoncB[entry] = value; break;
    case kCoefC: gSetup.coeffFoncC[entry] = value; break;
    case kCoefD: gSetup.coeffFoncD[entry] = value; break;
    }
    ApplyRemoteChannelChange();
    RaiseSettingsChanged();
}

// Function channels have no scaling law: they report a, b, c as a law
// other than none and unit does.
void QueryCoefficientCommand() {
    const int c = SelectedChannelIn(kChannelSlots);
    if (c < 0) return;
    gRemoteReplyText[0] = 0;
    const uint8_t law = c < kAnalogChannelSlots ? gSetup.function[c] : kLastStoredScalingLaw;
    // The bench mode is tested before the law, so it decides the answer whatever law is stored.
    if (gSetup.EditionPanelMode == kBenchSimulation) {
        AppendCoefficientPair("Z", CoefficientOf(c, kCoefA));
        // Laws 0 and 1 are told as two points, held in the same four fields: the first point is b
        // and c, the second a and d.
        AppendCoefficientPair("K", CoefficientOf(c, kCoefB));
    } else if (law <= 1) {
        AppendCoefficientPair("X1", CoefficientOf(c, kCoefB));
        AppendCoefficientPair("Y1", CoefficientOf(c, kCoefC));
        AppendCoefficientPair("X2", CoefficientOf(c, kCoefA));
        AppendCoefficientPair("Y2", CoefficientOf(c, kCoefD));
    } else {
        AppendCoefficientPair("A", CoefficientOf(c, kCoefA));
        AppendCoefficientPair("B", CoefficientOf(c, kCoefB));
        AppendCoefficientPair("C", CoefficientOf(c, kCoefC));
    }
    ReplyThroughNode(kRemoteNodeCoefQuery);
}

void SetUnitTextCommand() {
    const int c = SelectedChannelIn(kChannelSlots);
    if (c < 0) return;
    char* unit = gSetup.UnitText[ChannelEntry(c, kChannelSlots)];
    // Padded and cut in the same way as the channel name: spaces first, then the text, then the
    // terminator in the last byte.
    memset(unit, ' ', kUnitCharacters);
    memcpy(unit, gRemoteStringParam, strnlen(gRemoteStringParam, kUnitCharacters));
    unit[kUnitCharacters] = 0;
    RaiseSettingsChanged();
}

void QueryUnitTextCommand() {
    const int c = SelectedChannelIn(kChannelSlots);
    if (c < 0) return;
    CopyChannelUnitText(gRemoteStringParam, c);
}

void SetFunctionSourcesCommand() {
    const int c = gActiveChannel;
    if (c < kFunctionChannelFirst || c >= kChannelSlots) {
        SetRemoteError(kRemoteErrorProhibitedArgument);
        return;
    }
    const int n = ChannelEntry(c - kFunctionChannelFirst, kFunctionChannelCount);
    // Sources count from 1 on the link, with the operation sent between them: 1, operation, 3
    // stores sources 0 and 2.
    uint8_t first = static_cast<uint8_t>(gRemoteIntParams[0] - 1);
    uint8_t second = static_cast<uint8_t>(gRemoteIntParams[2] - 1);
    gSetup.func_chX[n] = first;
    gSetup.func_operation[n] = static_cast<uint8_t>(gRemoteIntParams[1]);
    gSetup.func_chY[n] = second;
    // The sources are clamped before the function's scale is computed from them, and only then is
    // that scale applied to the channel; changing the order would use stale or unclamped sources.
    ClampFunctionSources(n);
    ComputeFunctionScale(n);
    ApplyChannelScale(c, 1);
    RaiseSettingsChanged();
}

// Outside the function channels the query is refused (error 3): the
// reply builder then sends nothing rather than another channel's sources.
void QueryFunctionSourcesCommand() {
    const int c = gActiveChannel;
    // Stays 0 on refusal, so the reads below keep a valid index.
    int n = 0;
    if (c < kFunctionChannelFirst || c >= kChannelSlots) {
        SetRemoteError(kRemoteErrorProhibitedArgument);
    } else {
        n = c - kFunctionChannelFirst;
    }
    gRemoteIntParams[0] = gSetup.func_chX[n] + 1;
    gRemoteIntParams[1] = gSetup.func_operation[n];
    gRemoteIntParams[2] = gSetup.func_chY[n] + 1;
}

// CALDEC takes no screen position, so the stored one goes back to 0.
void SetCalDecCommand() { StoreSpan(0); }

void QueryCalDecCommand() {
    const int c = SelectedChannelIn(kChannelSlots);
    if (c < 0) return;
    ReplySpan(c);
    ReplyThroughNode(kRemoteNodeCalDecQuery);
}

void SetSamplingPeriodCommand() {
    const int c = SelectedChannelIn(kAnalogChannelSlots);
    if (c < 0) return;
    // Only the code is stored, so a period outside the list becomes 1 ms before validation looks
    // at it.
    gSetup.SamplingPeriodCode[ChannelEntry(c, kAnalogChannelSlots)] =
        static_cast<uint8_t>(PeriodCodeOfMilliseconds(gRemoteIntParams[0]));
    ValidateChannelSettings(c);
    ApplyActiveChannelScale();
    RaiseSettingsChanged();
}

// The stored period in milliseconds, so that a query reads back what the
// command set.
void QuerySamplingPeriodCommand() {
    const int c = SelectedChannelIn(kAnalogChannelSlots);
    if (c < 0) return;
    const uint8_t code = gSetup.SamplingPeriodCode[c];
    // Code 4 answers 20. A code past the table answers 1 ms, the period an unlisted request is
    // also given.
    gRemoteIntParams[0] = code < std::size(kChannelPeriods) ? kChannelPeriods[code] : kChannelPeriods[0];
}
