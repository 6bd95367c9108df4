#include <charconv>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/board/board.h"
#include "platform/board/board_internal.h"
#include "platform/board/board_socket.h"
#include "platform/os/os_time.h"

namespace {

constexpr uint32_t kKeyHoldMs = 100;  // a short press, as a finger gives it

using Words = std::vector<std::string>;

// Commands and providers come from the program's threads at start and are
// used from the socket thread.
std::mutex gRegistryLock;
std::map<std::string, BoardCommandHandler> gCommands;
std::vector<BoardStatusProvider> gStatusProviders;

Words SplitWords(const std::string& line) {
    Words words;
    size_t start = line.find_first_not_of(" \t");
    while (start != std::string::npos) {
        size_t end = line.find_first_of(" \t", start);
        words.push_back(line.substr(start, end - start));
        start = line.find_first_not_of(" \t", end);
    }
    return words;
}

// Echoed words come from outside: whatever bytes they hold, the answer stays
// one readable line.
std::string Printable(const std::string& word) {
    std::string shown = word;
    for (char& c : shown) {
        if (c < 0x20 || c > 0x7e) c = '?';
    }
    return shown;
}

std::string RunPin(const Words& words) {
    uint32_t pin = 0;
    uint32_t level = 0;
    if (words.size() != 3 || !BoardParseDecimal(words[1], kBoardPinCount - 1, &pin) ||
        !BoardParseDecimal(words[2], 1, &level)) {
        return "error usage: pin N 0|1";
    }
    std::string name = std::to_string(pin);
    if (!BoardSetInputLevel(static_cast<int>(pin), static_cast<int>(level))) {
        return "error pin " + name + " is an output";
    }
    return "ok pin " + name + "=" + std::to_string(level);
}

std::string RunKey(const Words& words) {
    if (words.size() != 2) return "error usage: key power";
    if (words[1] != "power") return "error unknown key " + Printable(words[1]);
    if (!BoardSetInputLevel(kPinPowerKey, 0)) {
        return "error pin " + std::to_string(kPinPowerKey) + " is an output";
    }
    OsSleep(kKeyHoldMs);
    BoardSetInputLevel(kPinPowerKey, 1);
    return "ok key power";
}

std::string RunBattery(const Words& words) {
    uint32_t millivolts = 0;
    bool valid = words.size() == 2 &&
                 BoardParseDecimal(words[1], kBoardMaxBatteryMillivolts, &millivolts);
    if (!valid) return "error usage: battery MV";
    BoardSetBatteryMillivolts(millivolts);
    return "ok battery=" + std::to_string(millivolts);
}

std::string RunStatus(const Words& words) {
    if (words.size() != 1) return "error usage: status";
    std::vector<BoardStatusProvider> providers;
    {
        std::lock_guard<std::mutex> guard(gRegistryLock);
        providers = gStatusProviders;
    }
    std::string answer = "ok uptime_ms=" + std::to_string(OsUptimeMs());
    for (BoardStatusProvider provider : providers) {
        std::string pairs;
        provider(&pairs);
        if (!pairs.empty()) answer += " " + pairs;
    }
    return answer;
}

struct BuiltInRow {
    const char* name;
    std::string (*run)(const Words& words);
};

const BuiltInRow kBuiltIns[] = {
    {"pin", RunPin},
    {"key", RunKey},
    {"battery", RunBattery},
    {"status", RunStatus},
};

BoardCommandHandler FindRegistered(const std::string& name) {
    std::lock_guard<std::mutex> guard(gRegistryLock);
    auto found = gCommands.find(name);
    return found == gCommands.end() ? nullptr : found->second;
}

std::string RunRegistered(BoardCommandHandler handler, const Words& words) {
    std::string text;
    bool ok = handler(words, &text);
    std::string answer = ok ? "ok" : "error";
    if (!text.empty()) answer += " " + text;
    return answer;
}

}  // namespace

bool BoardParseDecimal(const std::string& text, uint32_t max, uint32_t* value) {
    if (text.empty() || text.size() > 10) return false;
    uint64_t parsed = 0;
    const char* end = text.data() + text.size();
    auto [stop, failure] = std::from_chars(text.data(), end, parsed);
    if (failure != std::errc() || stop != end || parsed > max) return false;
    *value = static_cast<uint32_t>(parsed);
    return true;
}

void BoardRegisterCommand(const char* name, BoardCommandHandler handler) {
    if (!name || !handler) return;
    std::lock_guard<std::mutex> guard(gRegistryLock);
    gCommands[name] = handler;
}

void BoardAddStatusProvider(BoardStatusProvider provider) {
    if (!provider) return;
    std::lock_guard<std::mutex> guard(gRegistryLock);
    gStatusProviders.push_back(provider);
}

std::string BoardRunCommand(const std::string& line) {
    Words words = SplitWords(line);
    if (words.empty()) return "error empty command";
    for (const BuiltInRow& row : kBuiltIns) {
        if (words[0] == row.name) return row.run(words);
    }
    BoardCommandHandler handler = FindRegistered(words[0]);
    if (handler) return RunRegistered(handler, words);
    return "error unknown command " + Printable(words[0]);
}
