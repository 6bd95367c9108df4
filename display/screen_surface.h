// The drawn screen's 16-bit surface (800 x 480, 5 bits each of red, green
// and blue). Only its set-up at start-up runs: nothing draws into it, the
// screen the user sees being the XAML pages and the trace bitmap.
#pragma once
#include <cstdint>

// The surface as the display driver is told of it.
struct ScreenSurfaceDescription {
    uint32_t driverWord;     // the display driver may fill it
    uint32_t height;         // 480
    uint32_t width;          // 800
    int32_t originX;
    int32_t originY;
    uint32_t spare[2];       // 0
    uint16_t* pixels;        // the surface's pixels; none on this board
    uint32_t fixedWord;      // always 4
    uint32_t bitsPerPixel;   // 16
};

extern ScreenSurfaceDescription gScreenSurface;
// The 8 KB window onto the processor's internal RAM; null where it cannot
// be mapped, and nothing that runs uses it.
extern volatile uint32_t* gIramWindow;

// Start-up: releases an open surface, maps the internal RAM window and
// fills the description.
void SetUpScreenSurface();
// Restores and unmaps an open surface. Nothing opens one, so this does
// nothing.
void ReleaseScreenSurface();
void MapIramWindow();
void UnmapIramWindow();
