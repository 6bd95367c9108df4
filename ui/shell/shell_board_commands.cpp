#include "ui/shell/shell_board_commands.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/board/board_socket.h"
#include "platform/os/os_shell.h"
#include "platform/os/os_time.h"
#include "platform/xaml/host_window.h"
#include "ui/shell/app.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/page_timers.h"
#include "ui/shell/popup_stack.h"
#include "ui/service/service_board_commands.h"

namespace {

// Generous: a loaded host can take seconds over a pass of the user
// interface or a window's fade, which is no reason to answer a failure.
constexpr uint32_t kUiWaitMs = 20000;
constexpr uint32_t kSettleWaitMs = 20000;

using Words = std::vector<std::string>;

struct Request {
    HRESULT (*show)(int32_t id);
    int32_t id;
    HRESULT result;
    bool settled;
    bool made;
    bool opening;  // a window's opening was under way: nothing opens
};

bool PopupFading();

// A window opening refuses to open another, and answers S_OK all the
// same: the lab's request waits until no window fades, and one refused all
// the same is answered as refused, never dropped unseen.
void RunRequest(void* context) {
    auto* request = static_cast<Request*>(context);
    request->made = !PopupFading();
    if (!request->made) return;
    request->opening = request->show == OpenWindow && gPopupOpening == 1;
    request->result = request->show(request->id);
}

// A pop-up window opening or closing: while it fades, a request to open
// another window opens nothing.
bool PopupFading() {
    HostWindow* window = gMainWindow;
    return HostTimerPeriod(window, kTimerPopupOpen, nullptr) || HostTimerPeriod(window, kTimerPopupClose, nullptr);
}

// Settled: no pop-up opening or closing any more.
void CheckSettled(void* context) { static_cast<Request*>(context)->settled = !PopupFading(); }

std::string Hex(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

bool Show(const Words& words, HRESULT (*show)(int32_t), const char* (*className)(int32_t), std::string* reply) {
    int32_t id = 0;
    if (words.size() != 2) return false;
    const char* end = words[1].data() + words[1].size();
    auto [stop, failure] = std::from_chars(words[1].data(), end, id);
    if (failure != std::errc() || stop != end) {
        *reply = "N must be a number";
        return false;
    }
    HostWindow* window = gMainWindow;
    Request request{show, id, E_FAIL, false, false, false};
    const uint32_t asked = OsGetTickCount();
    for (;;) {
        if (!window || !HostInvoke(window, RunRequest, &request, kUiWaitMs)) {
            *reply = "no user interface";
            return false;
        }
        if (request.made) break;
        if (OsGetTickCount() - asked >= kSettleWaitMs) {
            *reply = "the screen did not settle";
            return false;
        }
        OsSleep(2);
    }
    if (request.opening) {
        *reply = words[0] + " " + std::to_string(id) + " refused: a window is still opening";
        return false;
    }
    if (FAILED(request.result)) {
        *reply = words[0] + " " + std::to_string(id) + " refused: " + Hex(request.result);
        return false;
    }
    const uint32_t start = OsGetTickCount();
    while (HostInvoke(window, CheckSettled, &request, kUiWaitMs) && !request.settled &&
           OsGetTickCount() - start < kSettleWaitMs) {
        OsSleep(2);
    }
    if (!request.settled) {
        *reply = "the screen did not settle";
        return false;
    }
    const char* shown = className(id);
    *reply = words[0] + " " + std::to_string(id) + " " + (shown ? shown : "");
    return true;
}

bool PageCommand(const Words& words, std::string* reply) { return Show(words, ShowPage, PageClassName, reply); }

bool PopupCommand(const Words& words, std::string* reply) { return Show(words, OpenWindow, PopupClassName, reply); }

// "shell=PROGRAM[?PARAMETERS],..." of the execute requests kept, blanks of
// the parameters written "+", and how many were made; "page=" the page
// shown and "page_shows=" how many times a page was built; "fading=1"
// while a pop-up window fades in or out.
void AppendShellStatus(std::string* out) {
    std::string requests;
    for (const OsShellRequest& request : OsShellRequests()) {
        if (!requests.empty()) requests += ",";
        requests += request.program;
        if (request.parameters.empty()) continue;
        std::string parameters = request.parameters;
        for (char& c : parameters)
            if (c == ' ') c = '+';
        requests += "?" + parameters;
    }
    *out += "page=" + std::to_string(gCurrentPageId.load()) + " page_shows=" + std::to_string(gPageShows.load()) +
            " fading=" + (PopupFading() ? "1" : "0") +
            " shell_count=" +
            std::to_string(OsShellRequestCount()) + " shell=" + requests;
}

}  // namespace

void RegisterShellBoardCommands() {
    BoardAddStatusProvider(AppendShellStatus);
    BoardRegisterCommand("page", "N", PageCommand);
    BoardRegisterCommand("popup", "N", PopupCommand);
    RegisterServiceBoardCommands();
}
