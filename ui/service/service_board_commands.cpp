/*
 * Adds one command and two status fields to the board socket. Registration hands the socket two
 * functions: one checks the command's words and moves the performance counter, the other appends
 * the current lock and backlight values.
 */
#include "ui/service/service_board_commands.h"

#include <mutex>
#include <string>
#include <vector>

#include "menus/backlight.h"
#include "platform/board/board_socket.h"
#include "platform/os/os_time.h"
#include "remote/keyboard_lock.h"

namespace {

// Up to 30 days at once.
constexpr uint64_t kLongestAdvanceSeconds = 30ull * 24 * 3600;

bool RunPerfCounter(const std::vector<std::string>& words, std::string* reply) {
    if (words.size() != 3 || words[1] != "advance") return false;
    uint64_t seconds = 0;
    for (char c : words[2]) {
        // The limit is tested before multiplying, so seconds never passes 25,920,009 here and
        // cannot overflow; a longer number is refused at its next digit or after the loop.
        if (c < '0' || c > '9' || seconds > kLongestAdvanceSeconds) return false;
        seconds = seconds * 10 + static_cast<uint64_t>(c - '0');
    }
    if (words[2].empty() || seconds > kLongestAdvanceSeconds) return false;
    OsAdvancePerformanceCounter(seconds);
    *reply = "perfcounter advanced " + std::to_string(seconds);
    return true;
}

void AppendServiceStatus(std::string* out) {
    *out += "locked=" + std::to_string(static_cast<int>(gRecorderLocked.load())) +
            " backlight=" + std::to_string(BacklightRegisterValue(gBacklightLevel.load()));
}

}  // namespace

void RegisterServiceBoardCommands() {
    static std::once_flag once;
    std::call_once(once, [] {
        BoardAddStatusProvider(AppendServiceStatus);
        BoardRegisterCommand("perfcounter", "advance SECONDS", RunPerfCounter);
    });
}
