// The board socket's `screen`, `tree` and `touch` commands. They come in on
// the socket's thread and are carried out on the user-interface thread,
// where the element tree and the surface live.
#include <charconv>
#include <string>
#include <vector>

#include "platform/board/board_socket.h"
#include "platform/board/board_touch.h"
#include "platform/os/os_time.h"
#include "platform/screen/screen.h"
#include "platform/screen/screen_internal.h"
#include "platform/xaml/host_window.h"

namespace {

// Generous: on a loaded host a pass of the user interface can take seconds,
// and a touch the panel took must not be answered as lost.
constexpr uint32_t kUiWaitMs = 20000;

using Words = std::vector<std::string>;

// Text from outside or from the element tree: whatever bytes it holds, each
// answer line stays one line.
std::string OneLine(const std::string& text) {
    std::string shown = text;
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') c = '?';
    }
    return shown;
}

// Work done on the user-interface thread over the command's parsed
// arguments: the answer's text in *reply, true for ok.
using UiWork = bool (*)(const ScreenClient& client, const void* args, std::string* reply);

struct UiCall {
    UiWork work;
    ScreenClient client;
    const void* args;
    std::string reply;
    bool ok;
};

void RunUiCall(void* context) {
    UiCall* call = static_cast<UiCall*>(context);
    call->ok = call->work(call->client, call->args, &call->reply);
}

bool RunOnUi(UiWork work, const void* args, std::string* reply) {
    UiCall call{work, {}, args, {}, false};
    HostWindow* window = nullptr;
    if (!ScreenCurrentClient(&call.client, &window)) {
        *reply = "no user interface";
        return false;
    }
    uint32_t start = OsGetTickCount();
    if (!HostInvoke(window, RunUiCall, &call, kUiWaitMs)) {
        // A quick refusal is a window whose loop has ended.
        *reply = OsGetTickCount() - start >= kUiWaitMs ? "user interface busy" : "no user interface";
        return false;
    }
    *reply = call.reply;
    return call.ok;
}

struct PlainCall {
    bool (*work)(void* context, std::string* reply);
    void* context;
};

bool RunPlainCall(const ScreenClient&, const void* args, std::string* reply) {
    const PlainCall* call = static_cast<const PlainCall*>(args);
    return call->work(call->context, reply);
}

// The rest of the line, so that a host path with blanks in it (the root's
// "SD card") can be named.
std::string RestOfLine(const Words& words) {
    std::string rest;
    for (size_t i = 1; i < words.size(); ++i) rest += (i > 1 ? " " : "") + words[i];
    return rest;
}

bool CaptureScreen(const ScreenClient& client, const void* args, std::string* reply) {
    const std::string& path = *static_cast<const std::string*>(args);
    client.paint();
    if (!ScreenWritePng(path.c_str(), reply)) {
        *reply = OneLine(*reply);
        return false;
    }
    *reply = OneLine(path);
    return true;
}

bool ScreenCommand(const Words& words, std::string* reply) {
    if (words.size() < 2) return false;
    std::string path = RestOfLine(words);
    return RunOnUi(CaptureScreen, &path, reply);
}

bool ReadTree(const ScreenClient& client, const void*, std::string* reply) {
    *reply = client.tree();
    return true;
}

// "N" and the N lines of the tree, each after a line feed: the socket sends
// the whole as "ok N" and N more lines.
std::string CountedLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(OneLine(line));
        start = end + 1;
    }
    std::string framed = std::to_string(lines.size());
    for (const std::string& line : lines) framed += "\n" + line;
    return framed;
}

bool TreeCommand(const Words& words, std::string* reply) {
    if (words.size() != 1) return false;
    if (!RunOnUi(ReadTree, nullptr, reply)) return false;
    *reply = CountedLines(*reply);
    return true;
}

struct TouchRow {
    const char* word;
    TouchKind kind;
    bool takesPoint;
};

const TouchRow kTouchRows[] = {
    {"down", TouchKind::Down, true},
    {"move", TouchKind::Move, true},
    {"up", TouchKind::Up, false},
};

bool ParseCoordinate(const std::string& text, int limit, int* value) {
    if (text.empty() || text.size() > 4) return false;
    const char* end = text.data() + text.size();
    auto [stop, failure] = std::from_chars(text.data(), end, *value);
    return failure == std::errc() && stop == end && *value >= 0 && *value < limit;
}

struct TouchArgs {
    const TouchRow* row;
    int x;
    int y;
};

// "touch up X Y taken": what the user interface made of the touch.
std::string TouchAnswer(const TouchRow& row, int x, int y, bool taken) {
    return std::string("touch ") + row.word + " " + std::to_string(x) + " " + std::to_string(y) +
           (taken ? " taken" : " refused");
}

bool ClientTookTouch(const ScreenClient& client) { return !client.touchTaken || client.touchTaken(); }

bool DeliverTouch(const ScreenClient& client, const void* args, std::string* reply) {
    TouchArgs touch = *static_cast<const TouchArgs*>(args);
    if (!touch.row->takesPoint) ScreenLastTouch(&touch.x, &touch.y);
    ScreenDeliverTouch(touch.row->kind, touch.x, touch.y);
    *reply = TouchAnswer(*touch.row, touch.x, touch.y, ClientTookTouch(client));
    return true;
}

// Runs after the driver's mouse message on the same queue: the verdict is
// that message's.
bool ReadTouchVerdict(const ScreenClient& client, const void*, std::string* reply) {
    *reply = ClientTookTouch(client) ? "taken" : "refused";
    return true;
}

// Through the touch panel: the controller gets the finger, its driver's
// thread reads it and posts the mouse message; the answer comes once the
// driver has posted it and the user-interface thread has taken it.
bool TouchThroughPanel(const TouchRow& row, int x, int y, std::string* reply) {
    constexpr uint32_t kDriverWaitMs = 20000;
    const BoardTouchPhase phase = row.kind == TouchKind::Down   ? BoardTouchPhase::Down
                                  : row.kind == TouchKind::Move ? BoardTouchPhase::Move
                                                                : BoardTouchPhase::Up;
    if (!row.takesPoint) BoardTouchLastPoint(&x, &y);
    const uint64_t seq = BoardTouch(phase, x, y);
    if (seq == 0) {
        *reply = "no touch controller";
        return false;
    }
    if (!BoardWaitTouchHandled(seq, kDriverWaitMs)) {
        *reply = "the touch panel's driver did not answer";
        return false;
    }
    if (!RunOnUi(ReadTouchVerdict, nullptr, reply)) return false;
    *reply = TouchAnswer(row, x, y, *reply == "taken");
    return true;
}

bool TouchCommand(const Words& words, std::string* reply) {
    const TouchRow* row = nullptr;
    for (const TouchRow& candidate : kTouchRows) {
        if (words.size() >= 2 && words[1] == candidate.word) row = &candidate;
    }
    if (!row || words.size() != (row->takesPoint ? 4u : 2u)) return false;
    int x = 0;
    int y = 0;
    if (row->takesPoint && !ParseCoordinate(words[2], kScreenWidth, &x)) {
        *reply = "X must be 0 to " + std::to_string(kScreenWidth - 1) + ": " + OneLine(words[2]);
        return false;
    }
    if (row->takesPoint && !ParseCoordinate(words[3], kScreenHeight, &y)) {
        *reply = "Y must be 0 to " + std::to_string(kScreenHeight - 1) + ": " + OneLine(words[3]);
        return false;
    }
    if (BoardTouchController() == kTouchControllerNone) {
        *reply = "no touch controller on the board";
        return false;
    }
    if (BoardTouchDriverRunning()) return TouchThroughPanel(*row, x, y, reply);
    TouchArgs touch{row, x, y};
    return RunOnUi(DeliverTouch, &touch, reply);
}

}  // namespace

bool ScreenRunOnUi(bool (*work)(void* context, std::string* reply), void* context, std::string* reply) {
    const PlainCall call{work, context};
    return RunOnUi(RunPlainCall, &call, reply);
}

void ScreenPaintNow() {
    ScreenClient client{};
    HostWindow* window = nullptr;
    if (ScreenCurrentClient(&client, &window)) client.paint();
}

void ScreenRegisterBoardCommands() {
    // The board keeps one handler a name: registering again changes nothing.
    BoardRegisterCommand("screen", "FILE", ScreenCommand);
    BoardRegisterCommand("tree", "", TreeCommand);
    BoardRegisterCommand("touch", "down X Y | touch move X Y | touch up", TouchCommand);
}
