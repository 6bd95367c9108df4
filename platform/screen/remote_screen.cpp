#include "platform/screen/remote_screen.h"

#include <arpa/inet.h>
#include <openssl/crypto.h>
#include <rfb/rfb.h>

#include <algorithm>
#include <atomic>
#include <bitset>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/board/board_socket.h"
#include "platform/os/os_ports.h"
#include "platform/os/os_shell.h"
#include "platform/screen/screen.h"
#include "platform/screen/screen_internal.h"
#include "platform/screen/vnc_password_block.h"

namespace {

constexpr int kTile = 32;            // the framebuffer is compared in squares of this side
constexpr int kTilesAcross = (kScreenWidth + kTile - 1) / kTile;
constexpr int kTilesDown = (kScreenHeight + kTile - 1) / kTile;
using Squares = std::bitset<kTilesAcross * kTilesDown>;  // one bit a square, row by row
constexpr long kEventWaitUs = 5000;  // the longest a viewer's message or a new frame waits for the loop
constexpr long kUnviewedWaitUs = 100000;  // the same with no viewer: only a connection or a stop comes
constexpr size_t kMostQueuedTouches = 256;

enum class State { Off, Loopback, Password };

struct QueuedTouch {
    TouchKind kind;
    int x, y;
};

// What the user-interface thread hands over and the server's thread takes,
// under `lock`.
struct Handover {
    std::mutex lock;
    Squares painted;          // painted on the surface since they were last compared with the served frame
    Squares changed;          // changed in the served frame and not yet marked for the viewers
    bool compareAll = false;  // the served frame was just made: every square is compared once
    // Squares handed over while the library was sending: copied from the
    // surface into `staged`, for the server's thread to bring into the
    // served frame once the update is out.
    std::vector<uint32_t> staged;
    Squares stagedSquares;
    std::deque<QueuedTouch> touches;
};

struct Server {
    std::mutex control;  // start and stop, one at a time
    std::thread thread;
    std::atomic<bool> stop{false};
    std::atomic<State> state{State::Off};
    std::atomic<bool> paintRequest{false};
    std::atomic<bool> dirty{false};
    // Viewers connected now: without one nothing is painted for the server.
    std::atomic<int> viewers{0};
    Handover handover;
    // The frame the library serves from. The library reads it only while it
    // sends an update, between its display hooks, which hold `frameLock`;
    // the user-interface thread writes the changed squares into it holding
    // the same lock, so no viewer is sent a half-copied square.
    std::mutex frameLock;
    std::vector<uint32_t> served;
    // Owned by the server's thread while it runs.
    rfbScreenInfoPtr screen = nullptr;
    uint8_t block[8] = {};
    bool buttonHeld = false;
    int lastX = -1, lastY = -1;
};

// Kept to the end of the process: a viewer may be served while it winds down.
Server& TheServer() {
    static Server* server = new Server;
    return *server;
}

void Quiet(const char*, ...) {}

// The library's complaints (a refused answer, a lost viewer), one line each
// with the program's prefix; they name no password.
void SayError(const char* format, ...) {
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    size_t length = std::strlen(text);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r')) text[--length] = '\0';
    std::fprintf(stderr, "qes580: remote screen: %s\n", text);
}

void QueueTouch(TouchKind kind, int x, int y) {
    Handover& handover = TheServer().handover;
    {
        std::lock_guard<std::mutex> hold(handover.lock);
        // A stalled user interface drops the oldest moves, never a press.
        if (handover.touches.size() >= kMostQueuedTouches) {
            auto move = std::find_if(handover.touches.begin(), handover.touches.end(),
                                     [](const QueuedTouch& t) { return t.kind == TouchKind::Move; });
            if (move == handover.touches.end()) return;
            handover.touches.erase(move);
        }
        handover.touches.push_back({kind, x, y});
    }
    ScreenRequestFrame();
}

// libvncserver lets one viewer at a time hold the pointer while a button
// is down, so one held state serves them all.
void OnPointer(int buttonMask, int x, int y, rfbClientPtr) {
    Server& server = TheServer();
    x = std::clamp(x, 0, kScreenWidth - 1);
    y = std::clamp(y, 0, kScreenHeight - 1);
    const bool down = (buttonMask & 1) != 0;
    if (down && !server.buttonHeld) {
        QueueTouch(TouchKind::Down, x, y);
    } else if (down && (x != server.lastX || y != server.lastY)) {
        QueueTouch(TouchKind::Move, x, y);
    } else if (!down && server.buttonHeld) {
        QueueTouch(TouchKind::Up, x, y);
    }
    server.buttonHeld = down;
    server.lastX = x;
    server.lastY = y;
}

void OnViewerGone(rfbClientPtr) { TheServer().viewers.fetch_sub(1); }

// A new viewer gets the surface painted whole and handed over, as what was
// served last may be long out of date.
rfbNewClientAction OnNewViewer(rfbClientPtr client) {
    Server& server = TheServer();
    client->clientGoneHook = OnViewerGone;
    server.viewers.fetch_add(1);
    server.paintRequest = true;
    server.dirty = true;
    ScreenRequestFrame();
    return RFB_CLIENT_ACCEPT;
}

void OnKey(rfbBool, rfbKeySym, rfbClientPtr) {}
void OnCutText(char*, int, rfbClientPtr) {}

rfbBool CheckAnswer(rfbClientPtr client, const char* answer, int length) {
    if (length != static_cast<int>(kVncChallengeLength)) return FALSE;
    uint8_t expected[kVncChallengeLength];
    const bool ok = VncChallengeAnswerOfBlock(TheServer().block, client->authChallenge, expected) &&
                    CRYPTO_memcmp(expected, answer, kVncChallengeLength) == 0;
    OPENSSL_cleanse(expected, sizeof expected);
    return ok ? TRUE : FALSE;
}

// The library sends an update holding the served frame, so the
// user-interface thread never writes into what is being sent.
void HoldFrame(rfbClientPtr) { TheServer().frameLock.lock(); }
void ReleaseFrame(rfbClientPtr, int) { TheServer().frameLock.unlock(); }

// Each run of neighbouring squares given in a row of squares, as the
// pixels it covers: visit(left, top, right, bottom).
template <class Visit>
void ForEachRun(const Squares& squares, Visit visit) {
    for (int row = 0; row < kTilesDown; ++row) {
        const int top = row * kTile, bottom = std::min(top + kTile, kScreenHeight);
        for (int column = 0; column < kTilesAcross; ++column) {
            if (!squares[static_cast<size_t>(row * kTilesAcross + column)]) continue;
            int end = column + 1;
            while (end < kTilesAcross && squares[static_cast<size_t>(row * kTilesAcross + end)]) ++end;
            visit(column * kTile, top, std::min(end * kTile, kScreenWidth), bottom);
            column = end - 1;
        }
    }
}

// The squares given are copied from one frame into another, a run at a time.
void CopySquares(const Squares& squares, const uint32_t* from, uint32_t* to) {
    ForEachRun(squares, [&](int left, int top, int right, int bottom) {
        for (int y = top; y < bottom; ++y) {
            const size_t at = static_cast<size_t>(y) * kScreenWidth + left;
            std::memcpy(to + at, from + at, static_cast<size_t>(right - left) * 4);
        }
    });
}

// Of the squares given, those that differ between the surface and the
// served frame are copied into it and returned. Each square is compared
// only down to its first differing row.
Squares CopyChangedSquares(const Squares& squares, const uint32_t* pixels, uint32_t* served) {
    Squares changed;
    for (int row = 0; row < kTilesDown; ++row) {
        const int top = row * kTile, bottom = std::min(top + kTile, kScreenHeight);
        for (int column = 0; column < kTilesAcross; ++column) {
            const size_t square = static_cast<size_t>(row * kTilesAcross + column);
            if (!squares[square]) continue;
            const int left = column * kTile, width = std::min(kTile, kScreenWidth - left);
            for (int y = top; y < bottom && !changed[square]; ++y) {
                const size_t at = static_cast<size_t>(y) * kScreenWidth + left;
                changed[square] = std::memcmp(pixels + at, served + at, static_cast<size_t>(width) * 4) != 0;
            }
        }
    }
    CopySquares(changed, pixels, served);
    return changed;
}

// The squares staged while an update was being sent go into the served
// frame, and the squares changed in it are marked for the viewers, a run
// of neighbouring squares as one rectangle. True when something was marked.
bool MarkChangedSquares(Server& server) {
    Handover& handover = server.handover;
    std::unique_lock<std::mutex> hold(handover.lock);
    // A viewer that asked for a scaled screen has its copy scaled from the
    // served frame as the squares are marked: that reads it too.
    std::unique_lock<std::mutex> frame(server.frameLock);
    if (handover.stagedSquares.any()) {
        handover.changed |= CopyChangedSquares(handover.stagedSquares, handover.staged.data(), server.served.data());
        handover.stagedSquares.reset();
    }
    const Squares changed = handover.changed;
    handover.changed.reset();
    hold.unlock();
    if (changed.none()) return false;
    ForEachRun(changed, [&](int left, int top, int right, int bottom) {
        rfbMarkRectAsModified(server.screen, left, top, right, bottom);
    });
    return true;
}

void Serve(Server* server) {
    long wait = kEventWaitUs;
    while (!server->stop.load()) {
        rfbProcessEvents(server->screen, wait);
        // What was just marked goes out at once, not after the next wait.
        const bool sent = MarkChangedSquares(*server);
        wait = sent ? 0 : server->viewers.load() > 0 ? kEventWaitUs : kUnviewedWaitUs;
    }
    rfbShutdownServer(server->screen, TRUE);
    rfbScreenCleanup(server->screen);
    server->screen = nullptr;
    server->viewers = 0;
}

bool Fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

bool OpenServer(Server& server, bool withPassword, std::string* error) {
    static std::once_flag quiet;
    std::call_once(quiet, [] {
        rfbLog = Quiet;
        rfbErr = SayError;
    });
    int argc = 0;
    rfbScreenInfoPtr screen = rfbGetScreen(&argc, nullptr, kScreenWidth, kScreenHeight, 8, 3, 4);
    if (!screen) return Fail(error, "cannot make the remote screen");
    {
        // What an earlier run served is not what this one serves: every
        // square is compared with the surface at the next hand-over.
        std::lock_guard<std::mutex> hold(server.handover.lock);
        std::lock_guard<std::mutex> frame(server.frameLock);
        server.served.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0xFF000000u);
        server.handover.changed.reset();
        server.handover.compareAll = true;
    }
    screen->frameBuffer = reinterpret_cast<char*>(server.served.data());
    // The surface's words as they lie in memory: blue, green, red, alpha.
    // Depth 24 and a true-colour flag of 1, as a viewer asks for these words:
    // the library gives 32 and 255 (its TRUE), and then no viewer's format
    // equals the server's and every pixel sent is translated through tables.
    screen->depth = 24;
    screen->serverFormat.depth = 24;
    screen->serverFormat.trueColour = 1;
    screen->serverFormat.redShift = 16;
    screen->serverFormat.greenShift = 8;
    screen->serverFormat.blueShift = 0;
    screen->desktopName = "QES580";
    screen->alwaysShared = TRUE;
    // Frames come at most once a frame period, already whole: no wait to gather more.
    screen->deferUpdateTime = 0;
    screen->autoPort = FALSE;
    screen->port = OsHostPort(kRemoteScreenPort);
    screen->ipv6port = OsHostPort(kRemoteScreenPort);
    screen->httpPort = -1;
    screen->http6Port = -1;
    // The panel has no pointer of its own: the viewer's is the finger.
    screen->cursor = nullptr;
    screen->newClientHook = OnNewViewer;
    screen->displayHook = HoldFrame;
    screen->displayFinishedHook = ReleaseFrame;
    screen->ptrAddEvent = OnPointer;
    screen->kbdAddEvent = OnKey;
    screen->setXCutText = OnCutText;
    if (withPassword) {
        screen->authPasswdData = &server.block;
        screen->passwordCheck = CheckAnswer;
    } else {
        screen->listenInterface = htonl(INADDR_LOOPBACK);
        screen->listen6Interface = const_cast<char*>("::1");
    }
    rfbInitServer(screen);
    if (screen->listenSock == RFB_INVALID_SOCKET) {
        rfbShutdownServer(screen, TRUE);  // the IPv6 socket, when that one was had
        rfbScreenCleanup(screen);
        return Fail(error, "remote screen: cannot listen on port " + std::to_string(OsHostPort(kRemoteScreenPort)));
    }
    server.screen = screen;
    return true;
}

// The watchdog asks again every few seconds: a port that stays taken is
// said once, until a start succeeds.
bool StartServer() {
    static std::atomic<bool> said{false};
    std::string error;
    if (RemoteScreenStart(&error)) {
        said = false;
        return true;
    }
    if (!said.exchange(true)) std::fprintf(stderr, "qes580: %s\n", error.c_str());
    return false;
}

void AppendStatus(std::string* out) {
    out->append("vnc=");
    out->append(RemoteScreenState());
}

}  // namespace

bool RemoteScreenStart(std::string* error) {
    Server& server = TheServer();
    std::lock_guard<std::mutex> hold(server.control);
    if (server.state.load() != State::Off) return true;
    std::string password;
    const bool stored = ReadVncPasswordBlock(server.block) && DecryptVncPassword(server.block, &password);
    const bool withPassword = stored && !password.empty();
    OPENSSL_cleanse(password.data(), password.size());
    if (!withPassword) OPENSSL_cleanse(server.block, sizeof server.block);
    if (!OpenServer(server, withPassword, error)) return false;
    if (!withPassword) {
        static std::atomic<bool> said{false};
        if (!said.exchange(true)) std::fprintf(stderr, "qes580: remote screen on loopback only: no password set\n");
    }
    server.buttonHeld = false;
    server.lastX = server.lastY = -1;
    server.stop = false;
    server.paintRequest = true;
    server.dirty = true;
    server.state = withPassword ? State::Password : State::Loopback;
    server.thread = std::thread(Serve, &server);
    ScreenRequestFrame();
    return true;
}

void RemoteScreenStop() {
    Server& server = TheServer();
    std::lock_guard<std::mutex> hold(server.control);
    if (server.state.load() == State::Off) return;
    server.stop = true;
    if (server.thread.joinable()) server.thread.join();
    OPENSSL_cleanse(server.block, sizeof server.block);
    {
        std::lock_guard<std::mutex> handover(server.handover.lock);
        server.handover.touches.clear();
    }
    server.state = State::Off;
}

bool RemoteScreenRunning() { return TheServer().state.load() != State::Off; }

bool RemoteScreenViewed() { return RemoteScreenRunning() && TheServer().viewers.load() > 0; }

const char* RemoteScreenState() {
    switch (TheServer().state.load()) {
    case State::Loopback: return "loopback";
    case State::Password: return "password";
    case State::Off: break;
    }
    return "off";
}

void RemoteScreenRegister() {
    static std::once_flag once;
    std::call_once(once, [] {
        OsRegisterShellProgram(
            {kRemoteScreenProgramPath, kRemoteScreenProcessName, StartServer, RemoteScreenStop, RemoteScreenRunning});
        BoardAddStatusProvider(AppendStatus);
    });
}

void RemoteScreenNoteDirty(int x, int y, int width, int height) {
    Server& server = TheServer();
    const int left = std::max(0, x), top = std::max(0, y);
    const int right = std::min(kScreenWidth, x + width), bottom = std::min(kScreenHeight, y + height);
    if (left >= right || top >= bottom) return;
    {
        std::lock_guard<std::mutex> hold(server.handover.lock);
        for (int row = top / kTile; row <= (bottom - 1) / kTile; ++row) {
            for (int column = left / kTile; column <= (right - 1) / kTile; ++column) {
                server.handover.painted.set(static_cast<size_t>(row * kTilesAcross + column));
            }
        }
    }
    server.dirty = true;
}

namespace {

// The squares painted since the last hand-over go into the served frame,
// under handover.lock. While the library is sending from it they are
// staged instead: the user interface never waits for a viewer.
void HandOverPainted(Server& server) {
    Handover& handover = server.handover;
    cairo_surface_flush(ScreenCairoSurface());
    const uint32_t* pixels = ScreenPixels();
    std::unique_lock<std::mutex> frame(server.frameLock, std::try_to_lock);
    if (!frame.owns_lock()) {
        handover.staged.resize(static_cast<size_t>(kScreenWidth) * kScreenHeight);
        // Each square staged earlier and not painted since is the same on the surface.
        CopySquares(handover.painted, pixels, handover.staged.data());
        handover.stagedSquares |= handover.painted;
        handover.painted.reset();
        return;
    }
    // Staged squares not applied yet are taken from the surface, which is as new.
    const Squares compared =
        handover.compareAll ? Squares().set() : handover.painted | handover.stagedSquares;
    handover.changed |= CopyChangedSquares(compared, pixels, server.served.data());
    handover.painted.reset();
    handover.stagedSquares.reset();
    handover.compareAll = false;
}

}  // namespace

bool RemoteScreenTakePaintRequest() { return TheServer().paintRequest.exchange(false); }

void RemoteScreenPump() {
    Server& server = TheServer();
    std::deque<QueuedTouch> touches;
    const bool viewed = RemoteScreenViewed();
    {
        std::lock_guard<std::mutex> hold(server.handover.lock);
        touches.swap(server.handover.touches);
        // Unseen paints stay marked: a viewer that comes gets them.
        if (viewed && server.dirty.exchange(false)) HandOverPainted(server);
    }
    for (const QueuedTouch& touch : touches) ScreenDeliverTouch(touch.kind, touch.x, touch.y);
}
