#include "acquisition/acquisition_status.h"

#include <atomic>
#include <cstdio>
#include <vector>

#include "acquisition/channel_programming.h"
#include "acquisition/fpga_bringup.h"
#include "acquisition/frame_records.h"
#include "acquisition/sample_fifo.h"
#include "core/channel_scale.h"
#include "core/channel_set.h"
#include "core/instrument_locks.h"
#include "core/module_record.h"
#include "core/text_conversion.h"
#include "core/unit_texts.h"
#include "platform/board/board_socket.h"
#include "platform/os/os_sync.h"

namespace {

constexpr int kInputsPerModule = 20;
constexpr int kFunctionChannelsPerLetter = 4;
constexpr uint16_t kRawCodeMax = 65535;

void AppendAcquisitionStatus(std::string* out) {
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    char text[96];
    snprintf(text, sizeof text, "fpga=%d fpga_version=%u modules=%u", gNoFpga == 0 ? 1 : 0,
             static_cast<unsigned>(gFpgaVersion), static_cast<unsigned>(gModuleCount));
    out->append(text);
}

// The channel that a command's one argument names, or -1 with the reason
// in *reply (none for a usage error).
int ChannelArgument(const std::vector<std::string>& words, int (*parse)(const std::string&), std::string* reply) {
    if (words.size() != 2) return -1;
    const int channel = parse(words[1]);
    if (channel < 0) *reply = "unknown channel " + words[1];
    return channel;
}

bool RunRaw(const std::vector<std::string>& words, std::string* reply) {
    const int channel = ChannelArgument(words, ChannelOfName, reply);
    if (channel < 0) return false;
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    *reply = "raw " + words[1] + "=" + std::to_string(gRawFrame[channel]);
    return true;
}

// A module input outside the scan list has no conversion: its raw code stays
// 0, the bottom of its scale. Demonstration frames fill every input.
bool IsUnmeasuredInput(int channel) {
    return channel < kSpecialChannelFirst && gDemoMode == 0 && !ChannelSetHas(gAcquisitionSet, channel);
}

// What the instrument's readings mark with '>' or '<': a value at an end
// code has left its scale that way (a special input outside its measurable
// range reads an end code too). An input that is not measured has no
// reading to mark.
const char* RangeNote(uint16_t code, bool measured) {
    if (!measured) return " (not recorded)";
    if (code == kRawCodeMax) return " (over range)";
    if (code == 0) return " (under range)";
    return "";
}

// What the instrument shows of a channel: its value of the last slow pass,
// in the units of its display scale, with a note when it is beyond the scale.
bool RunValue(const std::vector<std::string>& words, std::string* reply) {
    const int channel = ChannelArgument(words, ChannelOfLabel, reply);
    if (channel < 0) return false;
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    const uint16_t code = gChannelValues[channel];
    const bool measured = !IsUnmeasuredInput(channel);
    // The top code stands for the top of the scale itself, as on the screen.
    const float raw = code == kRawCodeMax ? kRawCodeMax + 1.0f : static_cast<float>(code);
    char text[kValueTextSize + 32];
    snprintf(text, sizeof text, "%.7g", RawToPhysical(raw, channel));
    char unit[kValueTextSize] = "";
    AppendPrefixAndUnit(unit, channel, 0);
    std::string shown = AnsiToUtf8(unit);
    // A count has no unit: its blank unit text leaves nothing behind.
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    *reply = "value " + words[1] + "=" + text + shown + RangeNote(code, measured);
    return true;
}

}  // namespace

int ChannelOfName(const std::string& name) {
    if (name.size() < 2 || name.size() > 3 || name[0] < 'A' || name[0] > 'J') return -1;
    int input = 0;
    for (size_t i = 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
        input = input * 10 + (name[i] - '0');
    }
    if (input < 1 || input > kInputsPerModule || name[1] == '0') return -1;
    return (name[0] - 'A') * kInputsPerModule + input - 1;
}

int ChannelOfLabel(const std::string& name) {
    if (name.size() == 2 && name[0] == 'K' && name[1] >= '1' && name[1] <= '4') {
        return kSpecialChannelFirst + (name[1] - '1');
    }
    const bool function = name.size() == 3 && name[0] == 'F' && name[1] >= 'A' && name[1] <= 'J' &&
                          name[2] >= '1' && name[2] < '1' + kFunctionChannelsPerLetter;
    if (function) return kFunctionChannelFirst + (name[1] - 'A') * kFunctionChannelsPerLetter + (name[2] - '1');
    return ChannelOfName(name);
}

void RegisterAcquisitionStatus() {
    static std::atomic<bool> registered{false};
    if (registered.exchange(true)) return;
    BoardAddStatusProvider(AppendAcquisitionStatus);
    BoardRegisterCommand("raw", "CHANNEL", RunRaw);
    BoardRegisterCommand("value", "CHANNEL", RunValue);
}
