#include "platform/screen/screen_x11.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>

namespace {

Window gXWindow = 0;
// Set from Xlib's handlers, inside the user-interface thread's SDL calls.
std::atomic<bool> gWindowLost{false};
std::atomic<bool> gXErrorSaid{false};

int KeepRunningOnXError(Display*, XErrorEvent* error) {
    if (!gXErrorSaid.exchange(true)) {
        std::fprintf(stderr, "qes580: screen: X error %d of request %d ignored\n", error->error_code,
                     error->request_code);
    }
    return 0;
}

int NoteXConnectionLost(Display*) {
    gWindowLost = true;
    return 0;
}

// In place of Xlib's exit: the calls on the lost connection return and the
// pump reports the window gone.
void KeepRunningWithoutDisplay(Display*, void*) { gWindowLost = true; }

}  // namespace

void ScreenXWatch(SDL_Window* window) {
    gWindowLost = false;
    gXWindow = 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    gXWindow = info.info.x11.window;
    XSetErrorHandler(KeepRunningOnXError);
    XSetIOErrorHandler(NoteXConnectionLost);
    XSetIOErrorExitHandler(info.info.x11.display, KeepRunningWithoutDisplay, nullptr);
    // The window's DestroyNotify reaches SDL's queue only as a raw X event.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void ScreenXNoteEvent(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || gXWindow == 0 || event.syswm.msg->subsystem != SDL_SYSWM_X11) return;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type == DestroyNotify && x.xdestroywindow.window == gXWindow) gWindowLost = true;
}

bool ScreenXWindowLost() { return gWindowLost; }
