#include "acquisition/sensor_linearisation.h"

#include <algorithm>
#include <cmath>

#include "acquisition/fpga_bringup.h"
#include "acquisition/module_temperature.h"
#include "acquisition/resistance_tables.h"
#include "core/channel_set.h"
#include "core/device_files.h"
#include "core/input_ranges.h"
#include "core/module_record.h"
#include "core/setup_record.h"

float gResistance[204] = {};
float gLeadResistance[204] = {};
float gLeadResistanceSum[204] = {};
uint8_t gLeadGlitchCount[204] = {};

namespace {

constexpr int kChannels = 204;
constexpr uint8_t kTypePt100 = 2;
constexpr uint8_t kTypePt1000 = 7;
constexpr uint8_t kUnitFahrenheit = 1;
constexpr uint8_t kUnitKelvin = 2;
// Subtracted from the calibration's reference words 0..3 of either range.
constexpr int kReferenceCorrection[4] = {15000, 15000, 5000, -10000};
// Smallest code span between two references; a smaller one would be a
// reference not measured.
constexpr int kMinimumReferenceSpan = 1000;
// Added to three-wire PT100 measurements on board variant 1, whose lead
// measurement differs from the other boards'.
constexpr float kVariantPt100Offset = 0.2f;
// Lead readings further than this from the current value count as glitches.
constexpr float kLeadGlitchOhms = 0.5f;
constexpr int kLeadAverage = 16;

bool ValidChannel(int channel) { return channel >= 0 && channel < kChannels; }

double Interpolate(double x, double x0, double x1, double y0, double y1) {
    return y0 + (x - x0) * (y1 - y0) / (x1 - x0);
}

// The first segment whose upper point is at or above x, after clamping x to
// the table; the last one for an x that compares with nothing (NaN).
float LookUp(const LinearTable& table, float x, float low, float high) {
    x = std::clamp(x, low, high);
    const LinearPoint* p = table.points;
    int i = 1;
    while (i < table.count - 1 && !(p[i].x >= x)) ++i;
    return static_cast<float>(Interpolate(x, p[i - 1].x, p[i].x, p[i - 1].y, p[i].y));
}

float InChannelUnit(int channel, float celsius) {
    switch (gSetup.temperatureUnit[channel]) {
        case kUnitFahrenheit: return celsius * 1.8f + 32.0f;
        case kUnitKelvin: return celsius + 273.15f;
        default: return celsius;
    }
}

}  // namespace

float Pt100Temperature(float ohms) { return LookUp(Pt100Table, ohms, 10.0f, 500.0f); }

float CorrectHighRange(float ohms) { return LookUp(HighRangeCorrectionTable, ohms, 0.1f, 100000.0f); }

float ThermocoupleTemperature(int channel, uint16_t code) {
    if (!ValidChannel(channel)) return 0.0f;
    const int type = gSetup.thermocouple[channel];
    float volts = (code - gInputZeroCode[channel]) * gInputVoltsPerCode[channel];
    const int module = ModuleOfChannel(channel);
    // The special inputs have no module and so no cold junction to add.
    if (gSetup.compensationSF[channel] == 0 && module < kModuleSlots) {
        const float coldJunction = gModuleTemperature[module] + gModuleRecords[module].coldJunctionOffset / 100.0f;
        volts += ColdJunctionEmf(coldJunction, type);
    }
    return InChannelUnit(channel, TemperatureOfEmf(volts, type));
}

float ResistanceFromCode(int channel, uint16_t code) {
    if (!ValidChannel(channel)) return 0.0f;
    const int first = gResistanceRange[channel] == 0 ? 0 : 4;
    uint16_t c[4];
    for (int k = 0; k < 4; ++k)
        c[k] = static_cast<uint16_t>(gCalibration.referenceWords[first + k] - kReferenceCorrection[k]);
    auto span = [&](int k) {
        return std::max<int>(static_cast<int16_t>(c[k + 1] - c[k]), kMinimumReferenceSpan);
    };
    double value = (code - c[0]) / static_cast<double>(span(0)) * 100.0 + 100.0;
    if (code > c[1]) value = (code - c[1]) / static_cast<double>(span(1)) * 300.0 + 200.0;
    if (code > c[2]) value = (code - c[2]) / static_cast<double>(span(2)) * 500.0 + 500.0;
    if (first != 0) value = CorrectHighRange(static_cast<float>(value * 10.0)) / 10.0;
    return static_cast<float>(value);
}

float ResistanceValue(int channel, uint16_t code) {
    if (!ValidChannel(channel)) return 0.0f;
    float r = ResistanceFromCode(channel, code);
    if (!(r >= 0.0f) || !std::isfinite(r)) r = 0.0f;
    if (gResistanceRange[channel] != 0) r *= 10.0f;
    gResistance[channel] = r;
    return r;
}

float RtdTemperature(int channel, uint16_t code) {
    if (!ValidChannel(channel)) return 0.0f;
    float r = ResistanceFromCode(channel, code);
    gResistance[channel] = r;
    const uint8_t type = gSetup.ChannelType[channel];
    if (gSetup.ptWires[channel] == 0) {
        // The entered value is per wire, in hundredths of an ohm; the PT1000
        // reads in tenths of its nominal value.
        float lead = gSetup.ptResistance[channel] * 2.0f * 0.01f;
        if (type == kTypePt1000) lead /= 10.0f;
        r -= lead;
    } else {
        r -= gLeadResistance[channel];
        if (type == kTypePt100 && gBoardVariantFlag == 1) r += kVariantPt100Offset;
    }
    return InChannelUnit(channel, Pt100Temperature(r));
}

void UpdateLeadResistance(int channel, uint16_t code) {
    if (!ValidChannel(channel)) return;
    // The lead measurement includes the probe: the difference is the lead.
    float e = ResistanceFromCode(channel, code) - gResistance[channel];
    if (std::fabs(gLeadResistance[channel] - e) > kLeadGlitchOhms)
        ++gLeadGlitchCount[channel];
    else
        gLeadGlitchCount[channel] = 0;
    if (gLeadGlitchCount[channel] > 1) {
        gLeadResistanceSum[channel] = kLeadRestart;
        gLeadGlitchCount[channel] = 0;
    }
    float& sum = gLeadResistanceSum[channel];
    if (sum > kLeadRestart) {
        const float average = sum / kLeadAverage;
        sum = sum - average + e;
        e = average;
    } else {
        sum = kLeadAverage * e;
    }
    if (gSetup.ChannelType[channel] == kTypePt1000) e /= 10.0f;
    gLeadResistance[channel] = e;
}

void ResetLeadResistance(int channel) {
    if (!ValidChannel(channel)) return;
    gLeadResistanceSum[channel] = kLeadRestart;
    gLeadResistance[channel] = 0.0f;
    gLeadGlitchCount[channel] = 0;
}
