// Where the painted screen goes: one 1024 x 600 surface that the user
// interface paints into, shown in a desktop window or nowhere, captured as
// PNG, and the board socket's `screen`, `tree` and `touch` commands.
//
// The surface is painted, opened, pumped, closed and captured on the
// user-interface thread only; the board commands get there through the
// host window (HostInvoke).
#pragma once
#include <cairo.h>

#include <cstdint>
#include <string>

struct HostWindow;

constexpr int kScreenWidth = 1024, kScreenHeight = 600;

// Vnc paints as None does when no viewer is served and, from the program's
// start, serves the screen to VNC viewers (remote_screen.h).
enum class ScreenMode { None, Window, Vnc };

// "none", "window" or "vnc". False (with the reason in *error, when given)
// for anything else.
bool ParseScreenMode(const char* text, ScreenMode* mode, std::string* error = nullptr);

// The mode asked for on the command line, kept until the user interface
// opens the screen (None until set).
void ScreenSetRequestedMode(ScreenMode mode);
ScreenMode ScreenRequestedMode();

// The one surface: kScreenWidth x kScreenHeight words, rows top to bottom
// without padding, premultiplied ARGB with alpha in the top byte (cairo's
// CAIRO_FORMAT_ARGB32). Starts black and opaque. The cairo surface is made
// over the same words and lives as long as the process.
uint32_t* ScreenPixels();
cairo_surface_t* ScreenCairoSurface();

// Something was painted (the whole surface, or a rectangle of it): the
// window and the remote screen are refreshed at the next pump, the remote
// screen only where it was painted.
void ScreenMarkDirty();
void ScreenMarkDirty(int x, int y, int width, int height);
// True while the surface is shown somewhere (a window, or the remote-screen
// server to a viewer), so that each frame paints what changed.
bool ScreenPaintsEachFrame();
// True once after each start of the remote-screen server: the surface is
// brought up to date even though nothing changed, for its first viewers.
bool ScreenTakeWholePaint();

// Window mode opens an SDL window "QES580" of the screen's size. False, with
// the reason, when no window can be had: no display named in the
// environment, or one that SDL cannot open (its "offscreen" and "dummy"
// drivers, which show nothing, count only when named in SDL_VIDEODRIVER);
// or when the screen is open as a window already.
bool ScreenOpen(ScreenMode mode, std::string* error);
void ScreenClose();
ScreenMode ScreenCurrentMode();

// Called often by the processing loop. Passes the window's left-button
// presses, drags and releases and the remote-screen viewers' to the client's
// touch (clamped to the screen), and shows the surface when it is dirty. False when the window was asked to
// close since the last pump, and once when it went from its X display
// (destroyed by another program, or the connection lost): an X error never
// ends the process. Without a window only the remote screen is pumped.
bool ScreenPump();

// The surface as a 1024 x 600 PNG at the host path `path`.
bool ScreenWritePng(const char* path, std::string* error);

// The user interface behind the screen. paint brings the surface up to
// date; tree gives the live element tree, one element a line; touchTaken
// tells whether the last touch the user interface got (through touch, or
// through the mouse messages of the touch panel's driver) was taken by
// something on the screen, or fell on nothing that takes input. All are
// called on the user-interface thread only; touchTaken may be null (a
// client that cannot tell takes every touch).
enum class TouchKind { Down, Move, Up };
struct ScreenClient {
    void (*touch)(TouchKind kind, int x, int y);
    void (*paint)();
    std::string (*tree)();
    bool (*touchTaken)();
};

// uiWindow is the host window whose loop runs the user-interface thread:
// board commands are carried out there. The client's three functions are
// copied; a null client, one lacking one of the first three, or a null window leaves
// the screen without a user interface. The window must outlive the board
// commands that may be using it: clear the client and stop the board socket
// before destroying it.
void ScreenSetClient(const ScreenClient* client, HostWindow* uiWindow);
// The client and its window as last set; false while there is none.
bool ScreenCurrentClient(ScreenClient* client, HostWindow** uiWindow);
// The client's loop is asked for a frame, whose pump takes what was marked
// or queued for it (any thread; nothing without a client).
void ScreenRequestFrame();

// Brings the surface up to date as the next frame would (a headless screen
// is painted only on demand). User-interface thread only; nothing while no
// client is set.
void ScreenPaintNow();

// Runs work(context, reply) on the user-interface thread for a board command
// of another part of the program, waiting as the screen's own commands do:
// false with "user interface busy" or "no user interface" in *reply when it
// could not run there, else what work answered.
bool ScreenRunOnUi(bool (*work)(void* context, std::string* reply), void* context, std::string* reply);

// Adds the board commands (once, however often called):
//   screen FILE          paints, then writes the surface as PNG at the host
//                        path FILE; "ok FILE"
//   tree                 the element tree: "ok N" followed by N lines, one
//                        element each (the one board answer of more than a
//                        line; a client reads the count, then the lines)
//   touch down X Y       X 0..1023, Y 0..599; "ok touch down X Y taken"
//   touch move X Y
//   touch up             at the last touched point; "ok touch up X Y taken"
//                        The answer comes once the user interface has had
//                        the touch, and ends in "taken" or "refused" (it
//                        fell on nothing that takes input).
// They run on the user-interface thread and answer "error user interface
// busy" when it does not take them within 20 s, and "error no user
// interface" while no client is set.
void ScreenRegisterBoardCommands();
