/*
 * Checks the global setup and saved-state records against the limits a validated setup must meet,
 * and describes the first breach as text; an empty string means that nothing was found.
 * CheckValidatedSetup runs the checks one after another and stops at the first that answers with
 * text. ChangeBySecondValidation runs no validation itself: it compares copies handed in by the
 * caller with the globals as they are now, so the copies must be taken before the records are
 * validated again.
 */
#include "support/setup_invariants.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "core/text_cleaning.h"

namespace {

// Integers and floats share this one format by passing as double; nine significant digits tell any
// two floats apart. Broken("filter", 3, 12.5) gives "filter[3] = 12.5".
std::string Broken(const char* what, long index, double value) {
    char text[160];
    snprintf(text, sizeof text, "%s[%ld] = %.9g", what, index, value);
    return text;
}

// N is deduced from the array itself, so the whole field is covered, slots not in use included,
// and a resized field needs no change here.
template <size_t N>
std::string AllFinite(const char* what, const float (&values)[N]) {
    for (size_t i = 0; i < N; ++i) {
        const float v = values[i];
        // NaN compares false with everything, so the magnitude test alone would let it through;
        // isfinite is what catches it.
        if (!std::isfinite(v) || std::fabs(v) > 1e15f) return Broken(what, static_cast<long>(i), v);
    }
    return "";
}

std::string CheckFloats() {
    const SetupRecord& s = gSetup;
    for (const std::string& broken :
         {AllFinite("range", s.range), AllFinite("zeroPosition", s.zeroPosition), AllFinite("coeffFoncA", s.coeffFoncA),
          AllFinite("coeffFoncB", s.coeffFoncB), AllFinite("coeffFoncC", s.coeffFoncC),
          AllFinite("coeffFoncD", s.coeffFoncD), AllFinite("shunt", s.shunt), AllFinite("filter", s.filter),
          AllFinite("ChannelSpare", s.ChannelSpare), AllFinite("ptResistance", s.ptResistance),
          AllFinite("VtRatio", s.VtRatio), AllFinite("NominalVoltage", s.NominalVoltage),
          AllFinite("NominalCurrent", s.NominalCurrent), AllFinite("CtPrimary", s.CtPrimary),
          AllFinite("CtSecondary", s.CtSecondary), AllFinite("SpareRatio", s.SpareRatio),
          AllFinite("ItemWindowLow", s.ItemWindowLow), AllFinite("ItemWindowHigh", s.ItemWindowHigh)}) {
        if (!broken.empty()) return broken;
    }
    for (int c = 0; c < kChannelSlots; ++c) {
        // The index gives the slot, but the 0 is only a filler: the report does not tell which of
        // S1 and S2 was bad, nor its value.
        if (!std::isfinite(s.Thresholds[c].S1) || !std::isfinite(s.Thresholds[c].S2)) return Broken("threshold", c, 0);
    }
    if (!std::isfinite(s.FileSizeLimit)) return Broken("FileSizeLimit", 0, s.FileSizeLimit);
    return "";
}

std::string CheckTables() {
    int count = 0;
    const SetupRangeRow* rows = SetupByteRanges(&count);
    for (int r = 0; r < count; ++r) {
        // A row's offset counts from the start of the record that the row names, so the base has
        // to be chosen row by row.
        const uint8_t* base = rows[r].inSavedState ? reinterpret_cast<const uint8_t*>(&gSavedState)
                                                   : reinterpret_cast<const uint8_t*>(&gSetup);
        for (int i = 0; i < rows[r].count; ++i) {
            const uint8_t v = base[rows[r].offset + i];
            // Both limits are inclusive. With offset 120, the third byte of row 7 holding a bad 9
            // is reported as "byte 122 (table row 7)[2] = 9".
            if (v < rows[r].minimum || v > rows[r].maximum) {
                char what[64];
                snprintf(what, sizeof what, "byte %u (table row %d)", rows[r].offset + i, r);
                return Broken(what, i, v);
            }
        }
    }
    return "";
}

std::string CheckChannels() {
    const SetupRecord& s = gSetup;
    for (int c = 0; c < kAnalogChannelSlots; ++c) {
        const uint8_t type = s.ChannelType[c];
        // Types 4, 6 and 9 belong to slots from 200 up and to no slot below: type 6 breaks the
        // rule in slot 199 and passes in slot 200, where type 0 would break it.
        const bool special = type == 4 || type == 6 || type == 9;
        if (c < 200 && special) return Broken("ChannelType", c, type);
        if (c >= 200 && !special) return Broken("ChannelType", c, type);
        if (s.ChannelOffset[c] < -999 || s.ChannelOffset[c] > 999) return Broken("ChannelOffset", c, s.ChannelOffset[c]);
        // Written as a negated range so that NaN, which fails both comparisons, counts as broken
        // too.
        if (!(s.filter[c] >= 0.01f && s.filter[c] <= 10.0f)) return Broken("filter", c, s.filter[c]);
        if (c < 200 && !(s.ptResistance[c] >= 0.0f && s.ptResistance[c] <= 3000.0f)) return Broken("ptResistance", c, s.ptResistance[c]);
        if (s.SamplingPeriodCode[c] > 7) return Broken("SamplingPeriodCode", c, s.SamplingPeriodCode[c]);
        if (s.SubKind[c] != 0) return Broken("SubKind", c, s.SubKind[c]);
    }
    for (int c = 0; c < kChannelSlots; ++c) {
        if (s.positionEcran[c] < -100 || s.positionEcran[c] > 100) return Broken("positionEcran", c, s.positionEcran[c]);
    }
    for (int n = 0; n < kFunctionChannelCount; ++n) {
        for (uint8_t source : {s.func_chX[n], s.func_chY[n]}) {
            // A function channel may read a channel below kFunctionChannelFirst or a function
            // channel before its own, which rules out reading itself and loops. For n = 2,
            // kFunctionChannelFirst + 1 passes and kFunctionChannelFirst + 2 is refused.
            if (source >= kFunctionChannelFirst && source >= kFunctionChannelFirst + n) return Broken("func source", n, source);
        }
    }
    return "";
}

// Zeros are accepted anywhere and do not end the scan, so leftover bytes after a terminator must
// be allowed characters as well. For the tables of names the reported index is a byte position in
// the whole table, not a row.
std::string CheckTextField(const char* what, const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c != 0 && !IsAllowedTextChar(c)) return Broken(what, static_cast<long>(i), c);
    }
    return "";
}

std::string CheckTexts() {
    const SetupRecord& s = gSetup;
    std::string broken = CheckTextField("Title", s.Title, sizeof s.Title);
    if (broken.empty()) broken = CheckTextField("ChannelName", &s.ChannelName[0][0], sizeof s.ChannelName);
    if (broken.empty()) broken = CheckTextField("UnitText", &s.UnitText[0][0], sizeof s.UnitText);
    // The last sixteen logic-name slots are written only by the import of
    // older files and read by nothing.
    if (broken.empty()) broken = CheckTextField("LogicName", &s.LogicName[0][0], 16 * kLogicNameLength);
    if (broken.empty()) broken = CheckTextField("MarkText", gSavedState.MarkText, sizeof gSavedState.MarkText);
    if (!broken.empty()) return broken;
    for (const char* field : {s.RecordFilePrefix, s.StreamFileName}) {
        // A full twelve-character name passes only if its thirteenth byte is zero; strnlen answers
        // 13 when none of the thirteen is.
        if (strnlen(field, 13) > 12) return Broken("file name field not ended at 12", 0, 0);
        for (int i = 0; i < 12 && field[i]; ++i) {
            if (IsForbiddenFileNameChar(field[i])) return Broken("file name char", i, static_cast<unsigned char>(field[i]));
        }
    }
    return "";
}

std::string CheckScalars() {
    const SetupRecord& s = gSetup;
    if (s.FormatVersion != 50) return Broken("FormatVersion", 0, s.FormatVersion);
    if (s.VariantLetter != 'E') return Broken("VariantLetter", 0, s.VariantLetter);
    // Direct, memory, template or file: the only combinations of the mode flags.
    const int modeFlags = s.AcquisitionModeOn << 2 | s.RecordToFile << 1 | s.TemplateMode;
    // With flags of 0 or 1, direct is 0, memory 4, template 5 and file 6. RecordToFile without
    // AcquisitionModeOn gives 2 and is refused.
    if (modeFlags != 0 && modeFlags != 4 && modeFlags != 5 && modeFlags != 6) return Broken("mode flags", 0, modeFlags);
    if (s.DeviceName[sizeof s.DeviceName - 1] != 0 || s.FirmwareVersion[31] != 0) return Broken("header text end", 0, 0);
    for (uint32_t index : {s.DisplayTimeBaseIndex, s.NumericTimeBaseIndex, s.SamplingSpeedIndex, s.SpeedIndex}) {
        if (index > 255) return Broken("index upper bytes", 0, index);
    }
    if (s.PulsesPerMm < 160 || s.PulsesPerMm > 50000) return Broken("PulsesPerMm", 0, s.PulsesPerMm);
    if (s.FilePreTriggerLength > 100) return Broken("FilePreTriggerLength", 0, s.FilePreTriggerLength);
    if (s.SparePercent > 100) return Broken("SparePercent", 0, s.SparePercent);
    if (s.SlopePeriodIndex < 22 || s.SlopePeriodIndex > 39) return Broken("SlopePeriodIndex", 0, s.SlopePeriodIndex);
    if (s.LogicTraceHeight < 3 || s.LogicTraceHeight > 250) return Broken("LogicTraceHeight", 0, s.LogicTraceHeight);
    if (s.ReadoutCount > 5) return Broken("ReadoutCount", 0, s.ReadoutCount);
    if (s.PreTriggerPercent < -99 || s.PreTriggerPercent > 99) return Broken("PreTriggerPercent", 0, s.PreTriggerPercent);
    if (s.ChartLayout.BandCount < 1 || s.ChartLayout.BandCount > 10) return Broken("ChartLayout count", 0, s.ChartLayout.BandCount);
    for (size_t i = 0; i < std::size(s.ChartLayout.Band); ++i) {
        const uint8_t band = s.ChartLayout.Band[i];
        // Band numbers start at 1. With a BandCount of 3, an entry of 0 or 4 is broken, and
        // entries past the third are held to the same rule.
        if (band < 1 || band > s.ChartLayout.BandCount) return Broken("ChartLayout band", static_cast<int>(i), band);
    }
    if (s.ModbusPort < 1 || s.ModbusPort > 65535) return Broken("ModbusPort", 0, s.ModbusPort);
    for (const ReadoutRow& row : s.ReadoutRows) {
        // The bracketed number in this report is the row's channel, not its position in
        // ReadoutRows.
        if (row.Channel > 244 || row.MeasurementKind > 19) return Broken("readout row", row.Channel, row.MeasurementKind);
    }
    return "";
}

std::string CheckPowerAnalysis() {
    const SetupRecord& s = gSetup;
    if (s.AnalysisMode != 0) return Broken("AnalysisMode", 0, s.AnalysisMode);
    if (s.NetworkType != 0 && s.NetworkType != 2) return Broken("NetworkType", 0, s.NetworkType);
    if (s.NetworkType == 0 && s.CurrentInputMode[0] == 2) return Broken("CurrentInputMode in single-phase", 0, 2);
    if (s.VtRatioUnit[0] > 4) return Broken("VtRatioUnit", 0, s.VtRatioUnit[0]);
    if (s.NominalCurrentUnit[0] > 3) return Broken("NominalCurrentUnit", 0, s.NominalCurrentUnit[0]);
    for (int i = 0; i < kAnalysisItemSlots; ++i) {
        const float low = s.ItemWindowLow[i];
        const float high = s.ItemWindowHigh[i];
        if (!(low >= 0.0f && low <= 9999.0f)) return Broken("ItemWindowLow", i, low);
        // The window may not be empty: low 9999 with high 10000 passes, low 9999 with high 9999
        // does not.
        if (!(high > low && high <= 10000.0f)) return Broken("ItemWindowHigh", i, high);
    }
    return "";
}

// Compares raw bytes, any padding included, and gives the offset from the start of the record, as
// in "setup byte 12: 3 became 4".
std::string FirstChangedByte(const char* record, const void* before, const void* after, size_t size) {
    const uint8_t* was = static_cast<const uint8_t*>(before);
    const uint8_t* is = static_cast<const uint8_t*>(after);
    for (size_t i = 0; i < size; ++i) {
        if (was[i] == is[i]) continue;
        char text[96];
        snprintf(text, sizeof text, "%s byte %zu: %u became %u", record, i, was[i], is[i]);
        return text;
    }
    return "";
}

}  // namespace

// The arguments are the state before and the globals the state after. The saved state is compared
// only when the setup is unchanged.
std::string ChangeBySecondValidation(const SetupRecord& setup, const SavedState& state) {
    const std::string changed = FirstChangedByte("setup", &setup, &gSetup, sizeof gSetup);
    if (!changed.empty()) return changed;
    return FirstChangedByte("saved state", &state, &gSavedState, sizeof gSavedState);
}

std::string CheckValidatedSetup() {
    // The order decides which breach is named when there are several: a filter of 20 is reported
    // by CheckChannels, before CheckFloats runs. A new check must have the same signature to join
    // the list.
    for (auto check : {CheckScalars, CheckTables, CheckChannels, CheckFloats, CheckTexts, CheckPowerAnalysis}) {
        const std::string broken = check();
        if (!broken.empty()) return broken;
    }
    return "";
}
