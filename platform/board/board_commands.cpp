/*
 * Turns a text line into a board action and an answer that starts with "ok" or "error".
 * BoardRunCommand splits the line, looks the first word up among the built-ins and then the
 * registered commands, and passes all the words to the handler, which fills in the reply. A
 * handler that returns false with a reply gives the reason for the refusal; with an empty reply
 * the caller gets the usage text. The registry is shared between threads under gRegistryLock,
 * which is released before a handler or status provider is called.
 */
#include <charconv>
#include <cstdint>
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

struct RegisteredCommand {
    BoardCommandHandler handler;
    std::string arguments;
};
std::map<std::string, RegisteredCommand> gCommands;
std::vector<BoardStatusProvider> gStatusProviders;

// A built-in command: its name, what follows it (for `help` and the usage
// error) and its handler.
struct CommandRow {
    const char* name;
    const char* arguments;
    BoardCommandHandler handler;
};

Words SplitWords(const std::string& line) {
    Words words;
    size_t start = line.find_first_not_of(" \t");
    while (start != std::string::npos) {
        // For the last word end is npos: substr then takes the rest of the line, and the search
        // from npos finds nothing, which ends the loop.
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
        // Bytes from 0x80 up are caught whether char is signed (they are negative, so below 0x20)
        // or unsigned (above 0x7e).
        if (c < 0x20 || c > 0x7e) c = '?';
    }
    return shown;
}

std::string PinRange() {
    return "pins " + std::to_string(kBoardFirstPin) + " to " + std::to_string(kBoardLastPin);
}

bool RunPin(const Words& words, std::string* reply) {
    uint32_t pin = 0;
    uint32_t level = 0;
    // The pin is parsed without a board limit, so that an out-of-range number gets the message
    // naming the valid pins and not the usage text.
    if (words.size() != 3 || !BoardParseDecimal(words[1], UINT32_MAX, &pin) ||
        !BoardParseDecimal(words[2], 1, &level)) {
        return false;
    }
    std::string name = std::to_string(pin);
    if (pin < kBoardFirstPin || pin > kBoardLastPin) {
        *reply = "no pin " + name + " on the board (" + PinRange() + ")";
        return false;
    }
    if (!BoardSetInputLevel(static_cast<int>(pin), static_cast<int>(level))) {
        *reply = "pin " + name + " is an output";
        return false;
    }
    *reply = "pin " + name + "=" + std::to_string(level);
    return true;
}

bool RunKey(const Words& words, std::string* reply) {
    if (words.size() != 2) return false;
    if (words[1] != "power") {
        *reply = "unknown key " + Printable(words[1]);
        return false;
    }
    // The key is active low, so 0 presses it and the 1 after the sleep releases it. The calling
    // thread is blocked for the whole press.
    if (!BoardSetInputLevel(kPinPowerKey, 0)) {
        *reply = "pin " + std::to_string(kPinPowerKey) + " is an output";
        return false;
    }
    OsSleep(kKeyHoldMs);
    BoardSetInputLevel(kPinPowerKey, 1);
    *reply = "key power";
    return true;
}

bool RunBattery(const Words& words, std::string* reply) {
    uint32_t millivolts = 0;
    bool valid = words.size() == 2 &&
                 BoardParseDecimal(words[1], kBoardMaxBatteryMillivolts, &millivolts);
    if (!valid) return false;
    BoardSetBatteryMillivolts(millivolts);
    *reply = "battery=" + std::to_string(millivolts);
    return true;
}

// `soc cpu|sys C`: one sensor of the system-on-chip.
bool RunSoc(const Words& words, std::string* reply) {
    if (words.size() != 3 || (words[1] != "cpu" && words[1] != "sys")) return false;
    // The sign is taken off here because BoardParseDecimal accepts digits only. A lone "-" leaves
    // an empty text, which it refuses.
    const bool negative = !words[2].empty() && words[2][0] == '-';
    uint32_t magnitude = 0;
    if (!BoardParseDecimal(negative ? words[2].substr(1) : words[2], kBoardSocHighestCelsius, &magnitude)) return false;
    const int32_t celsius = negative ? -static_cast<int32_t>(magnitude) : static_cast<int32_t>(magnitude);
    // The parse bounds only the magnitude by the highest temperature, so the lower limit needs its
    // own test.
    if (celsius < kBoardSocLowestCelsius) return false;
    BoardSetSocTemperature(words[1] == "cpu" ? kBoardSocCpuSensor : kBoardSocSystemSensor, celsius);
    *reply = words[1] + "=" + std::to_string(celsius);
    return true;
}

bool RunStatus(const Words& words, std::string* reply) {
    if (words.size() != 1) return false;
    // The list is copied under the lock and the providers are called without it, so a provider
    // that registers something does not deadlock on the non-recursive mutex.
    std::vector<BoardStatusProvider> providers;
    {
        std::lock_guard<std::mutex> guard(gRegistryLock);
        providers = gStatusProviders;
    }
    *reply = "uptime_ms=" + std::to_string(OsUptimeMs());
    for (BoardStatusProvider provider : providers) {
        std::string pairs;
        provider(&pairs);
        if (!pairs.empty()) *reply += " " + pairs;
    }
    return true;
}

// Declared ahead because kBuiltIns names RunHelp and RunHelp walks kBuiltIns.
bool RunHelp(const Words& words, std::string* reply);

// Looked up before the registered commands, which cannot take their names.
const CommandRow kBuiltIns[] = {
    {"help", "", RunHelp},
    {"pin", "N 0|1", RunPin},
    {"key", "power", RunKey},
    {"battery", "MV", RunBattery},
    {"status", "", RunStatus},
    {"soc", "cpu|sys C", RunSoc},
};

std::string UsageOf(const std::string& name, const std::string& arguments) {
    return arguments.empty() ? name : name + " " + arguments;
}

// "ok N" and a line for each command, built-in ones first, from the tables
// that the dispatch walks.
bool RunHelp(const Words& words, std::string* reply) {
    if (words.size() != 1) return false;
    std::vector<std::string> lines;
    for (const CommandRow& row : kBuiltIns) lines.push_back(UsageOf(row.name, row.arguments));
    {
        std::lock_guard<std::mutex> guard(gRegistryLock);
        // The map is ordered by name, so registered commands are listed alphabetically after the
        // built-ins.
        for (const auto& [name, command] : gCommands) lines.push_back(UsageOf(name, command.arguments));
    }
    *reply = std::to_string(lines.size());
    for (const std::string& line : lines) *reply += "\n" + line;
    return true;
}

// Copies the record out, so the caller can use it after the lock is released.
bool FindCommand(const std::string& name, RegisteredCommand* found) {
    for (const CommandRow& row : kBuiltIns) {
        if (name != row.name) continue;
        *found = RegisteredCommand{row.handler, row.arguments};
        return true;
    }
    std::lock_guard<std::mutex> guard(gRegistryLock);
    auto registered = gCommands.find(name);
    if (registered == gCommands.end()) return false;
    *found = registered->second;
    return true;
}

}  // namespace

bool BoardParseDecimal(const std::string& text, uint32_t max, uint32_t* value) {
    // Ten characters are enough for 4294967295 and too few to overflow the 64-bit parse. Leading
    // zeros count towards the ten.
    if (text.empty() || text.size() > 10) return false;
    uint64_t parsed = 0;
    const char* end = text.data() + text.size();
    auto [stop, failure] = std::from_chars(text.data(), end, parsed);
    // stop must reach the end, so "12a" is refused although 12 was parsed. *value is left alone on
    // every failure.
    if (failure != std::errc() || stop != end || parsed > max) return false;
    *value = static_cast<uint32_t>(parsed);
    return true;
}

// Registering a name again replaces its earlier handler. A null arguments text is stored as an
// empty one.
void BoardRegisterCommand(const char* name, const char* arguments, BoardCommandHandler handler) {
    if (!name || !handler) return;
    std::lock_guard<std::mutex> guard(gRegistryLock);
    gCommands[name] = RegisteredCommand{handler, arguments ? arguments : ""};
}

void BoardAddStatusProvider(BoardStatusProvider provider) {
    if (!provider) return;
    std::lock_guard<std::mutex> guard(gRegistryLock);
    // Providers are not compared, so one added twice reports twice; their order here is their
    // order in the status line.
    gStatusProviders.push_back(provider);
}

std::string BoardRunCommand(const std::string& line) {
    // words[0] is the command name itself, which is why a handler with no arguments expects a size
    // of 1.
    Words words = SplitWords(line);
    if (words.empty()) return "error empty command";
    RegisteredCommand command;
    if (!FindCommand(words[0], &command)) return "error unknown command " + Printable(words[0]);
    std::string text;
    const bool ok = command.handler(words, &text);
    // A handler that refuses without a word was given the wrong arguments.
    if (!ok && text.empty()) text = "usage: " + UsageOf(words[0], command.arguments);
    std::string answer = ok ? "ok" : "error";
    if (!text.empty()) answer += " " + text;
    return answer;
}
