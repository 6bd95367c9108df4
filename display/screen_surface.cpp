#include "display/screen_surface.h"

ScreenSurfaceDescription gScreenSurface = {};
volatile uint32_t* gIramWindow = nullptr;

namespace {

constexpr uint32_t kSurfaceWidth = 800;
constexpr uint32_t kSurfaceHeight = 480;

// Never set: the surface is described but never opened for drawing.
bool gSurfaceOpen = false;

}  // namespace

void ReleaseScreenSurface() {
    if (!gSurfaceOpen) return;
    UnmapIramWindow();
    gSurfaceOpen = false;
}

// The simulated board has no physical memory to map: the window stays null,
// as after a failed mapping on the instrument.
void MapIramWindow() { gIramWindow = nullptr; }

void UnmapIramWindow() { gIramWindow = nullptr; }

void SetUpScreenSurface() {
    ReleaseScreenSurface();
    MapIramWindow();
    gScreenSurface.width = kSurfaceWidth;
    gScreenSurface.height = kSurfaceHeight;
    gScreenSurface.originX = 0;
    gScreenSurface.originY = 0;
    gScreenSurface.spare[0] = 0;
    gScreenSurface.spare[1] = 0;
    gScreenSurface.fixedWord = 4;
    gScreenSurface.bitsPerPixel = 16;
    // The instrument hands the description to its display driver here, the
    // first time; there is no such driver behind the host window.
}
