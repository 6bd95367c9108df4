// Colour words (red in bits 0-7, green 8-15, blue 16-23) and the palette
// derived from their field layout at start-up.
#pragma once
#include <cstdint>

extern uint32_t gDefaultTraceColours[16];

// Interface colours the setup defaults take.
extern uint32_t gPaletteBlack;
extern uint32_t gPaletteWhite;
extern uint32_t gPaletteGrey51;
extern uint32_t gPaletteYellow;
extern uint32_t gPaletteLightRed153;

void InitColourPalette();
