// The desktop window on an X display. Its window can go without SDL's
// knowing: destroyed by another client, or with the whole connection (xkill,
// a display that ends). Xlib's own handlers end the process on the first
// error; these keep it running and say that the window is gone, so that
// the pump's close request takes the instrument's own shutdown. Apart from
// screen.cpp, since Xlib's macros (None, Window) clash with its names.
#pragma once
#include <SDL.h>

// Watches the window when SDL shows it on X (any other video driver: does
// nothing); the window counts as present until it goes.
void ScreenXWatch(SDL_Window* window);
// Every event the pump takes passes here.
void ScreenXNoteEvent(const SDL_Event& event);
bool ScreenXWindowLost();
