/*
 * Keeps one block of pixels that the user interface paints through cairo, and shows it in an SDL
 * window or writes it out as PNG. Painting ends in ScreenMarkDirty, which sets a flag, passes the
 * rectangle to the remote screen and asks for a frame; ScreenPump then uploads the pixels and
 * presents them. In the other direction, the pump turns left-button events into touches, which go
 * to the board's touch panel while its driver runs and otherwise straight to the registered
 * client. The client and its host window sit behind a lock, while the SDL window and touch state
 * have none and stay on the user-interface thread.
 */
#include "platform/screen/screen.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/board/board_touch.h"
#include "platform/screen/remote_screen.h"
#include "platform/screen/screen_internal.h"
#include "platform/screen/screen_test_hooks.h"
#include "platform/screen/screen_x11.h"
#include "platform/xaml/host_window.h"

namespace {

constexpr int kStrideBytes = kScreenWidth * 4;  // rows without padding
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

// The cairo surface draws straight into the vector's memory, so pixels must not be resized or
// reassigned once cairo is set.
struct Surface {
    std::vector<uint32_t> pixels;
    cairo_surface_t* cairo = nullptr;
};

// Made on first use and kept to the end of the process: painting may go on
// while the program winds down.
Surface& TheSurface() {
    // The initialiser runs once even if several threads arrive together. Holding a pointer means
    // no destructor runs at exit, so late painters still find the memory.
    static Surface* surface = [] {
        // Cairo's stride must be exactly 1024 * 4 = 4096 bytes: the texture upload and users of
        // ScreenPixels step through rows without padding and would otherwise read skewed lines.
        if (cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, kScreenWidth) != kStrideBytes) {
            std::fprintf(stderr, "screen: cairo wants padded rows for %d pixels\n", kScreenWidth);
            std::abort();
        }
        Surface* made = new Surface;
        made->pixels.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight, kOpaqueBlack);
        made->cairo = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(made->pixels.data()),
                                                          CAIRO_FORMAT_ARGB32, kScreenWidth, kScreenHeight,
                                                          kStrideBytes);
        return made;
    }();
    return *surface;
}

// Made in the order window, renderer, texture, each from the one before. All three are null while
// no window is open.
struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
};

// The window and the touch state belong to the user-interface thread.
ScreenMode gMode = ScreenMode::None;
Window gWindow;
bool gButtonHeld = false;
int gLastX = 0;
int gLastY = 0;
bool gLossReported = false;  // the window went from its display and the pump said so

// Set by painting, by an expose event and on opening; cleared by the pump that presents.
std::atomic<bool> gDirty{true};
std::atomic<ScreenMode> gRequestedMode{ScreenMode::None};

// Guards gClient and gUiWindow as a pair, because board commands read them from the socket's
// thread.
std::mutex gClientLock;
ScreenClient gClient{};
HostWindow* gUiWindow = nullptr;

bool Fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

// Releases in reverse order of creation and accepts a partly made window. Resetting the struct
// makes a second call harmless.
void DestroyWindow(Window* window) {
    if (window->texture) SDL_DestroyTexture(window->texture);
    if (window->renderer) SDL_DestroyRenderer(window->renderer);
    if (window->window) SDL_DestroyWindow(window->window);
    *window = Window{};
}

// On failure, whatever was already made stays in *window; the caller must pass it to
// DestroyWindow.
bool CreateWindow(Window* window, std::string* error) {
    window->window = SDL_CreateWindow("QES580", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth,
                                      kScreenHeight, SDL_WINDOW_SHOWN);
    if (!window->window) return Fail(error, std::string("cannot open the screen window: ") + SDL_GetError());
    window->renderer = SDL_CreateRenderer(window->window, -1, 0);
    // Without an accelerated renderer the software one still shows the screen.
    if (!window->renderer) window->renderer = SDL_CreateRenderer(window->window, -1, SDL_RENDERER_SOFTWARE);
    if (!window->renderer) return Fail(error, std::string("cannot draw into the screen window: ") + SDL_GetError());
    // ARGB8888 has the same 32-bit word layout as cairo's ARGB32, so pixels are uploaded without
    // conversion.
    window->texture = SDL_CreateTexture(window->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                        kScreenWidth, kScreenHeight);
    if (!window->texture) return Fail(error, std::string("cannot make the screen texture: ") + SDL_GetError());
    return true;
}

// A variable that is set but empty counts as unset.
bool Set(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// SDL falls back on its drivers without a display; they show nothing
// unless asked for by name.
bool IsHeadlessDriver(const char* driver) {
    return driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// Why no window can be shown, or "" when SDL may be asked for one. A video
// driver named through SDL_VIDEODRIVER is taken as asked.
std::string MissingDisplay() {
    if (Set("SDL_VIDEODRIVER") || Set("DISPLAY") || Set("WAYLAND_DISPLAY")) return "";
    return "neither DISPLAY nor WAYLAND_DISPLAY is set";
}

// Meaningful only after SDL video has started, since there is no current driver before that.
// MissingDisplay must have passed first: with SDL_VIDEODRIVER unset, that guarantees one of the
// two display variables is there to name in the message.
std::string HeadlessFallback() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (Set("SDL_VIDEODRIVER") || !IsHeadlessDriver(driver)) return "";
    const char* display = Set("DISPLAY") ? std::getenv("DISPLAY") : std::getenv("WAYLAND_DISPLAY");
    return std::string("SDL cannot open the display ") + display + " and offers only its " + driver + " driver";
}

// Brings a value into 0..limit-1: with limit 1024, 1030 becomes 1023 and -5 becomes 0.
int Clamp(int value, int limit) { return std::clamp(value, 0, limit - 1); }

// Returns false for a request to close the window.
bool HandleEvent(const SDL_Event& event) {
    // Comes before the switch because the window's destruction arrives as a raw system event,
    // which the switch passes over.
    ScreenXNoteEvent(event);
    switch (event.type) {
    case SDL_QUIT:
        return false;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) return false;
        // The pixels have not changed, but the window's contents may be lost, so they are
        // presented again.
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) gDirty = true;
        return true;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button != SDL_BUTTON_LEFT) return true;
        gButtonHeld = true;
        ScreenDeliverTouch(TouchKind::Down, event.button.x, event.button.y);
        return true;
    case SDL_MOUSEMOTION:
        // A mouse passing over the screen is no finger on the panel.
        if (gButtonHeld) ScreenDeliverTouch(TouchKind::Move, event.motion.x, event.motion.y);
        return true;
    case SDL_MOUSEBUTTONUP:
        // A release without a press seen by this window is dropped, so the client gets no Up
        // without its Down.
        if (event.button.button != SDL_BUTTON_LEFT || !gButtonHeld) return true;
        gButtonHeld = false;
        ScreenDeliverTouch(TouchKind::Up, event.button.x, event.button.y);
        return true;
    default:
        return true;
    }
}

void Present() {
    // Cairo may hold back drawing; flushing puts it into the words before SDL reads them directly.
    cairo_surface_flush(ScreenCairoSurface());
    SDL_UpdateTexture(gWindow.texture, nullptr, ScreenPixels(), kStrideBytes);
    SDL_RenderClear(gWindow.renderer);
    SDL_RenderCopy(gWindow.renderer, gWindow.texture, nullptr, nullptr);
    SDL_RenderPresent(gWindow.renderer);
}

struct PngSink {
    FILE* file;
    int error;  // errno of the first failed write
};

// Called by cairo for each piece of the PNG. Returning an error ends the writing, and errno is
// saved at once because later calls may overwrite it.
cairo_status_t WritePngChunk(void* closure, const unsigned char* data, unsigned int length) {
    PngSink* sink = static_cast<PngSink*>(closure);
    if (std::fwrite(data, 1, length, sink->file) == length) return CAIRO_STATUS_SUCCESS;
    sink->error = errno;
    return CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

// The match is exact, including case, so "Window" is refused. *mode is left untouched on failure.
bool ParseScreenMode(const char* text, ScreenMode* mode, std::string* error) {
    struct Row {
        const char* name;
        ScreenMode mode;
    };
    static const Row kModes[] = {{"none", ScreenMode::None}, {"window", ScreenMode::Window}, {"vnc", ScreenMode::Vnc}};
    if (!text) return Fail(error, "no screen mode given; use none, window or vnc");
    for (const Row& row : kModes) {
        if (std::strcmp(text, row.name) != 0) continue;
        *mode = row.mode;
        return true;
    }
    return Fail(error, std::string("unknown screen mode ") + text + "; use none, window or vnc");
}

void ScreenSetRequestedMode(ScreenMode mode) { gRequestedMode = mode; }

ScreenMode ScreenRequestedMode() { return gRequestedMode; }

uint32_t* ScreenPixels() { return TheSurface().pixels.data(); }

cairo_surface_t* ScreenCairoSurface() { return TheSurface().cairo; }

void ScreenMarkDirty() { ScreenMarkDirty(0, 0, kScreenWidth, kScreenHeight); }

void ScreenMarkDirty(int x, int y, int width, int height) {
    // Set before the frame is requested, so that the pump answering the request finds it. The
    // window ignores the rectangle and is redrawn whole; only the remote screen uses it.
    gDirty = true;
    RemoteScreenNoteDirty(x, y, width, height);
    // A paint outside a frame (a capture) is shown by the next pump.
    ScreenRequestFrame();
}

void ScreenRequestFrame() {
    // The lock is held through the request, so ScreenSetClient cannot clear the window in the
    // middle of it.
    std::lock_guard<std::mutex> guard(gClientLock);
    HostRequestFrame(gUiWindow);
}

bool ScreenPaintsEachFrame() { return gMode == ScreenMode::Window || RemoteScreenViewed(); }

bool ScreenTakeWholePaint() { return RemoteScreenTakePaintRequest(); }

// Each stage that fails undoes the earlier ones, so a failed opening leaves gMode at None. None
// and Vnc succeed without changing anything here; after opening with Vnc, ScreenCurrentMode
// therefore still answers None.
bool ScreenOpen(ScreenMode mode, std::string* error) {
    if (gMode == ScreenMode::Window) return Fail(error, "the screen is open as a window already");
    // The remote screen is served by its own program, started with the user interface.
    if (mode != ScreenMode::Window) return true;
    const std::string missing = MissingDisplay();
    if (!missing.empty()) return Fail(error, missing);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return Fail(error, std::string("cannot start SDL video for the screen window: ") + SDL_GetError());
    }
    // Starting SDL can succeed on a driver that shows nothing; which one it chose is known only
    // now.
    const std::string headless = HeadlessFallback();
    if (!headless.empty()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return Fail(error, headless);
    }
    if (!CreateWindow(&gWindow, error)) {
        DestroyWindow(&gWindow);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    gLossReported = false;
    // Also clears the lost mark of an earlier window; without that, the pump would take the new
    // window for gone.
    ScreenXWatch(gWindow.window);
    gMode = ScreenMode::Window;
    gButtonHeld = false;
    gDirty = true;
    // The window's events are read at each frame from now on.
    ScreenRequestFrame();
    return true;
}

void ScreenClose() {
    if (gMode != ScreenMode::Window) return;
    DestroyWindow(&gWindow);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    gMode = ScreenMode::None;
    gButtonHeld = false;
}

ScreenMode ScreenCurrentMode() { return gMode; }

bool ScreenPump() {
    RemoteScreenPump();
    if (gMode != ScreenMode::Window) return true;
    // A close request does not stop the loop: the remaining events are still handled, and the
    // result stays false.
    bool open = true;
    SDL_Event event;
    // Nothing more goes to a window that is gone.
    while (!ScreenXWindowLost() && SDL_PollEvent(&event)) {
        if (!HandleEvent(event)) open = false;
    }
    // The exchange reads and clears in one step, so a mark made while Present runs is kept for the
    // next pump. A lost window is tested first, leaving the flag alone.
    if (!ScreenXWindowLost() && gDirty.exchange(false)) Present();
    // Tested again because the loss can come to light inside Present's SDL calls. Only the first
    // pump to see it reports it; later ones return true unless the window is opened again.
    if (ScreenXWindowLost() && !gLossReported) {
        gLossReported = true;
        std::fprintf(stderr, "qes580: screen: the window is gone from its display; closing\n");
        open = false;
    }
    return open;
}

bool ScreenWritePng(const char* path, std::string* error) {
    if (!path || !*path) return Fail(error, "no file named for the screen capture");
    cairo_surface_flush(ScreenCairoSurface());
    FILE* file = std::fopen(path, "wb");
    if (!file) return Fail(error, std::string("cannot write ") + path + ": " + std::strerror(errno));
    PngSink sink{file, 0};
    cairo_status_t status = cairo_surface_write_to_png_stream(ScreenCairoSurface(), WritePngChunk, &sink);
    // Buffered data may reach the disk only here, so a full disk can first show as a failed close;
    // that counts as a failed capture.
    bool closed = std::fclose(file) == 0;
    if (!closed && sink.error == 0) sink.error = errno;
    if (status == CAIRO_STATUS_SUCCESS && closed) return true;
    std::remove(path);  // no half-written capture is left behind
    // The system's reason is preferred; cairo's text serves when no file error was recorded, such
    // as when cairo runs out of memory.
    std::string reason = sink.error != 0 ? std::strerror(sink.error) : cairo_status_to_string(status);
    return Fail(error, std::string("cannot write ") + path + ": " + reason);
}

void ScreenSetClient(const ScreenClient* client, HostWindow* uiWindow) {
    std::lock_guard<std::mutex> guard(gClientLock);
    bool complete = client && client->touch && client->paint && client->tree && uiWindow;
    // Client and window are replaced together under the lock, so no reader sees one without its
    // partner. An incomplete client clears both.
    gClient = complete ? *client : ScreenClient{};
    gUiWindow = complete ? uiWindow : nullptr;
}

// Hands out copies so that callers run the client's functions without the lock. A paint that ends
// in ScreenMarkDirty takes the same lock and would otherwise deadlock. On false the outputs are
// unchanged.
bool ScreenCurrentClient(ScreenClient* client, HostWindow** uiWindow) {
    std::lock_guard<std::mutex> guard(gClientLock);
    if (!gUiWindow) return false;
    *client = gClient;
    *uiWindow = gUiWindow;
    return true;
}

namespace {
BoardTouchPhase ToBoardPhase(TouchKind kind) {
    switch (kind) {
    case TouchKind::Down: return BoardTouchPhase::Down;
    case TouchKind::Move: return BoardTouchPhase::Move;
    case TouchKind::Up: break;
    }
    return BoardTouchPhase::Up;
}

}  // namespace

void ScreenDeliverTouch(TouchKind kind, int x, int y) {
    // Remembered before any routing, so even a touch that finds no panel or client moves the last
    // point. A press at (1100, -3) is stored and delivered as (1023, 0).
    gLastX = Clamp(x, kScreenWidth);
    gLastY = Clamp(y, kScreenHeight);
    // A touch panel served by its driver takes the finger; the driver's
    // messages bring it to the user interface.
    if (BoardTouchController() == kTouchControllerNone) return;  // no panel, no touch
    if (BoardTouchDriverRunning()) {
        BoardTouch(ToBoardPhase(kind), gLastX, gLastY);
        return;
    }
    ScreenClient client{};
    HostWindow* window = nullptr;
    if (ScreenCurrentClient(&client, &window)) client.touch(kind, gLastX, gLastY);
}

void ScreenLastTouch(int* x, int* y) {
    *x = gLastX;
    *y = gLastY;
}

SDL_Window* ScreenSdlWindow() { return gWindow.window; }
