#include "core/ui_message_log.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <mutex>

#include "core/text_conversion.h"
#include "core/ui_command.h"
#include "platform/board/board_socket.h"

namespace {

// Posted from any thread, read from the board socket's.
std::mutex gLogLock;
std::deque<LoggedUiCommand> gLog;

// What a person sees of the posts: the windows they open (questions,
// progress boxes, errors, information, the lock window) and the remote
// error in the status bar. Refreshes and page switches show nothing new.
constexpr uint32_t kShownCodes[] = {
    kUiCommandPowerOffQuestion,
    kUiCommandRemoteError,
    8,   // save progress box
    9,   // copy progress box
    10,  // trace progress box
    13,  // disk too slow for the record key
    kUiCommandUnknownError,
    kUiCommandErrorText,
    kUiCommandLowBattery,
    kUiCommandOpenLockWindow,
    kUiCommandInfoText,
};

}  // namespace

bool IsShownUiCommand(uint32_t code) {
    return std::find(std::begin(kShownCodes), std::end(kShownCodes), code) != std::end(kShownCodes);
}

std::string UiTextAsOneLine(const std::string& text) {
    std::string shown;
    for (char c : text) {
        if (c == '\n') {
            shown += "\\n";
            continue;
        }
        shown += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    }
    return shown;
}

namespace {

bool RunMessages(const std::vector<std::string>& words, std::string* reply) {
    if (words.size() != 1) return false;
    std::vector<LoggedUiCommand> shown = TakeLoggedUiCommands();
    std::erase_if(shown, [](const LoggedUiCommand& message) { return !IsShownUiCommand(message.code); });
    *reply = std::to_string(shown.size());
    for (const LoggedUiCommand& message : shown) {
        reply->append("\n").append(std::to_string(message.code));
        if (!message.text.empty()) reply->append(" ").append(UiTextAsOneLine(AnsiToUtf8(message.text)));
    }
    return true;
}

}  // namespace

void LogUiCommand(uint32_t code, const char* text) {
    std::lock_guard<std::mutex> hold(gLogLock);
    if (gLog.size() == kUiMessageLogSize) {
        // A full log makes room from what a person never saw, so that a
        // flood of refreshes cannot push out an error window.
        auto unseen = std::find_if(gLog.begin(), gLog.end(),
                                   [](const LoggedUiCommand& entry) { return !IsShownUiCommand(entry.code); });
        gLog.erase(unseen != gLog.end() ? unseen : gLog.begin());
    }
    gLog.push_back(LoggedUiCommand{code, text != nullptr ? text : ""});
}

std::vector<LoggedUiCommand> TakeLoggedUiCommands() {
    std::lock_guard<std::mutex> hold(gLogLock);
    std::vector<LoggedUiCommand> taken(gLog.begin(), gLog.end());
    gLog.clear();
    return taken;
}

void RegisterUiMessageLog() {
    static std::once_flag once;
    std::call_once(once, [] { BoardRegisterCommand("messages", "", RunMessages); });
}
