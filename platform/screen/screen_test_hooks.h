// For tests only: the SDL window behind window mode, to read what it shows.
#pragma once
#include <SDL.h>

// Null unless the screen is open as a window.
SDL_Window* ScreenSdlWindow();
