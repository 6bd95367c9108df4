/*
 * Works out the texts and the magnitude shown beside a channel's value from gSetup. Each public
 * function takes gDataMutex for the read and gives an empty text, or 0, when the lock does not
 * come; UnitOf and CopyUserUnit rely on their caller's lock. Channel numbers below
 * kAnalogChannelSlots are inputs, and the function channels follow them.
 */
#include "ui/shell/value_units.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/instrument_locks.h"
#include "core/setup_record.h"
#include "core/unit_texts.h"
#include "core/value_format.h"
#include "platform/os/os_sync.h"
#include "ui/shell/numeric_keypad.h"

namespace {

constexpr int kFirstFunctionChannel = kAnalogChannelSlots;
// The unit is copied with this length and terminated by hand, so the stored text need not hold a
// terminator of its own.
constexpr int kUnitChars = kUnitTextLength - 1;
// Number formats of the scale data.
constexpr uint8_t kFormatEngineering = 0;
constexpr uint8_t kFormatExponent = 2;
constexpr uint8_t kFormatPlain = 3;

void CopyUserUnit(int channel, char* out, size_t size) {
    char unit[kUnitTextLength];
    std::memcpy(unit, gSetup.UnitText[channel], kUnitChars);
    unit[kUnitChars] = 0;
    // No unit at all (blanks are one): the keypad keeps the empty unit
    // rather than derive it again.
    if (unit[0] == 0) {
        gNumericEntry.unitGiven = 1;
        gNumericEntry.unit[0] = 0;
    }
    // Trimming runs after the empty test, so a unit made of blanks prints as nothing yet leaves
    // unitGiven at 0.
    for (int n = static_cast<int>(std::strlen(unit)); n > 0 && unit[n - 1] == ' '; --n) unit[n - 1] = 0;
    std::snprintf(out, size, "%s", unit);
}

void UnitOf(int channel, char* out, size_t size) {
    if (channel >= kFirstFunctionChannel && channel < kChannelSlots) {
        const int f = channel - kFirstFunctionChannel;
        const uint8_t choice = gSetup.FunctionUnitChoice[f];
        // Validation keeps a function's function sources below its own
        // number, so the chain of sources ends.
        const int source = gSetup.func_chX[f];
        // Function 2 is channel kFirstFunctionChannel + 2 and follows a source below that number
        // only, so each nested call goes to a lower channel.
        if (gSetup.FunctionCopyMode[f] == 1 && (choice == 0 || choice == 2) && source < channel) {
            UnitOf(source, out, size);
            return;
        }
        if (gSetup.FunctionCopyMode[f] == 1 && choice == 1) {
            std::snprintf(out, size, "Hz");
            return;
        }
    } else if (channel >= 0 && channel < kFirstFunctionChannel && gSetup.function[channel] == 0) {
        out[0] = 0;
        AppendChannelUnitSymbol(channel, out);
        return;
    }
    // Numbers outside the table stop here, before CopyUserUnit indexes UnitText.
    if (channel < 0 || channel >= kChannelSlots) {
        if (size) out[0] = 0;
        return;
    }
    CopyUserUnit(channel, out, size);
}

}  // namespace

void FormatChannelUnit(int channel, char* out, size_t size) {
    if (!out || size == 0) return;
    // Reset before the lock is tried, so a mark left by an earlier channel does not survive a
    // failed wait.
    gNumericEntry.unitGiven = 0;
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    out[0] = 0;
    if (hold.held()) UnitOf(channel, out, size);
}

void FormatExponent(int channel, double x, char* out, size_t size) {
    if (!out || size == 0) return;
    out[0] = 0;
    // 1 has no branch below and leaves the text empty; it also serves when the lock or the channel
    // number fails.
    uint8_t format = 1;
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        if (hold.held() && channel >= 0 && channel < kChannelSlots) format = gSetup.formatISO[channel];
    }
    if (format == kFormatEngineering) {
        FormatEngineering(x, "", out, size);
    } else if (format == kFormatExponent) {
        const int e = EngineeringExponent(x);
        if (e > 0) std::snprintf(out, size, "E + %lf", static_cast<double>(e));
        if (e < 0) std::snprintf(out, size, "E%lf", static_cast<double>(e));
    } else if (format == kFormatPlain) {
        std::snprintf(out, size, "%lf", x);
    }
}

// The scale runs half the range to each side of the position, and the end farther from zero
// counts: range 10 at position 2 covers -3 to 7 and gives 7.
double ScaleMagnitude(int channel) {
    if (channel < 0 || channel >= kChannelSlots) return 0;
    float zoom = 0, position = 0;
    {
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        if (!hold.held()) return 0;
        zoom = gSetup.range[channel];
        position = gSetup.zeroPosition[channel];
    }
    const double a = std::fabs(static_cast<double>(position - zoom / 2));
    const double b = std::fabs(static_cast<double>(position + zoom / 2));
    return b >= a ? b : a;
}
