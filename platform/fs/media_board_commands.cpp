// The board socket's hands on the media: pull and insert the SD card or the
// USB key, fill it, protect it, make it fail.
#include <charconv>
#include <mutex>
#include <string>
#include <vector>

#include "platform/board/board_socket.h"
#include "platform/fs/instrument_media.h"

namespace {

using Words = std::vector<std::string>;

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

bool ParseBytes(const std::string& word, int64_t* bytes) {
    if (word == "off") {
        *bytes = -1;
        return true;
    }
    if (word.empty() || word.size() > 18) return false;
    const char* end = word.data() + word.size();
    auto [stop, failure] = std::from_chars(word.data(), end, *bytes);
    return failure == std::errc() && stop == end && *bytes >= 0;
}

// A latency in milliseconds, "off" for none; at most a minute, beyond which
// no lab's card answers at all.
bool ParseLatency(const std::string& word, uint32_t* milliseconds) {
    if (word == "off") {
        *milliseconds = 0;
        return true;
    }
    if (word.empty() || word.size() > 5) return false;
    const char* end = word.data() + word.size();
    auto [stop, failure] = std::from_chars(word.data(), end, *milliseconds);
    return failure == std::errc() && stop == end && *milliseconds <= kMaxLatencyMs;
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
        if (!ParseBytes(words[3], &bytes)) return false;
        FsSetMediumCapacity(medium, bytes);
    } else if (what == "protect" && ParseOnOff(words[3], &on)) {
        FsSetMediumProtect(medium, on);
    } else if (what == "fail" && ParseOnOff(words[3], &on)) {
        FsSetMediumFail(medium, on);
    } else if (what == "latency" && ParseLatency(words[3], &latency)) {
        FsSetMediumLatency(medium, latency);
    } else {
        return false;
    }
    *reply = words[1] + " " + what + "=" + words[3];
    return true;
}

void AppendMediaStatus(std::string* out) {
    *out += std::string("sd=") + PresenceText(kFsSdCard) + " usb=" + PresenceText(kFsUsbDisk);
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
