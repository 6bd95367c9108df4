// The board socket's hands on the media: pull and insert the SD card or the
// USB key, fill it, protect it, make it fail.
#include <charconv>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/board/board_socket.h"
#include "platform/fs/instrument_media.h"

namespace {

using Words = std::vector<std::string>;

// Beyond a minute no lab's card answers at all.
constexpr uint32_t kMaxLatencyMs = 60000;

struct MediumName {
    const char* word;
    FsMedium medium;
};
const MediumName kMediumNames[] = {{"sd", kFsSdCard}, {"usb", kFsUsbDisk}};

bool FindMedium(const std::string& word, FsMedium* medium) {
    for (const MediumName& row : kMediumNames) {
        if (word != row.word) continue;
        *medium = row.medium;
        return true;
    }
    return false;
}

const char* PresenceText(FsMedium medium) { return FsGetMediumFaults(medium).present ? "in" : "out"; }

// `sd insert|remove` and `usb insert|remove`.
bool RunInsertRemove(const Words& words, std::string* reply) {
    FsMedium medium = kFsSdCard;
    if (words.size() != 2 || !FindMedium(words[0], &medium)) return false;
    FsError error = kFsInvalidParameter;
    if (words[1] == "insert") error = FsInsertMedium(medium);
    if (words[1] == "remove") error = FsRemoveMedium(medium);
    if (error == kFsInvalidParameter) return false;
    if (error != kFsOk) {
        *reply = words[0] + " cannot be moved (error " + std::to_string(error) + ")";
        return false;
    }
    *reply = words[0] + "=" + PresenceText(medium);
    return true;
}

bool ParseOnOff(const std::string& word, bool* on) {
    if (word != "on" && word != "off") return false;
    *on = word == "on";
    return true;
}

// A whole number from `low` to `high`, or "off" for `off`: a capacity in
// bytes, a latency in milliseconds.
template <typename T>
bool ParseNumberOrOff(const std::string& word, T off, T low, T high, T* value) {
    if (word == "off") {
        *value = off;
        return true;
    }
    const char* end = word.data() + word.size();
    auto [stop, failure] = std::from_chars(word.data(), end, *value);
    return !word.empty() && failure == std::errc() && stop == end && *value >= low && *value <= high;
}

// `medium sd|usb capacity BYTES|off`, `protect on|off`, `fail on|off`,
// `latency MS|off`.
bool RunMedium(const Words& words, std::string* reply) {
    FsMedium medium = kFsSdCard;
    if (words.size() != 4 || !FindMedium(words[1], &medium)) return false;
    const std::string& what = words[2];
    bool on = false;
    uint32_t latency = 0;
    if (what == "capacity") {
        int64_t bytes = -1;
        if (!ParseNumberOrOff<int64_t>(words[3], -1, 0, INT64_MAX, &bytes)) return false;
        FsSetMediumCapacity(medium, bytes);
    } else if (what == "protect" && ParseOnOff(words[3], &on)) {
        FsSetMediumProtect(medium, on);
    } else if (what == "fail" && ParseOnOff(words[3], &on)) {
        FsSetMediumFail(medium, on);
    } else if (what == "latency" && ParseNumberOrOff<uint32_t>(words[3], 0, 0, kMaxLatencyMs, &latency)) {
        FsSetMediumLatency(medium, latency);
    } else {
        return false;
    }
    *reply = words[1] + " " + what + "=" + words[3];
    return true;
}

// What a lab's probe on the card's bus shows: the accesses waiting on a
// slow medium now.
void AppendMediaStatus(std::string* out) {
    *out += std::string("sd=") + PresenceText(kFsSdCard) + " usb=" + PresenceText(kFsUsbDisk);
    *out += " sd_waiting=" + std::to_string(FsGetMediumFaults(kFsSdCard).waiting);
    *out += " usb_waiting=" + std::to_string(FsGetMediumFaults(kFsUsbDisk).waiting);
}

}  // namespace

void FsRegisterMediaBoardCommands() {
    static std::once_flag once;
    std::call_once(once, [] {
        BoardRegisterCommand("sd", "insert|remove", RunInsertRemove);
        BoardRegisterCommand("usb", "insert|remove", RunInsertRemove);
        BoardRegisterCommand("medium", "sd|usb capacity BYTES|off | medium sd|usb protect on|off | medium sd|usb fail on|off | "
                             "medium sd|usb latency MS|off",
                             RunMedium);
        BoardAddStatusProvider(AppendMediaStatus);
    });
}
