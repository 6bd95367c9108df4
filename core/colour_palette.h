// Colour words (the Windows colour-reference layout: red in bits 0-7, green
// 8-15, blue 16-23, bits 24-31 zero), their field functions, and the palette
// derived from the field layout at start-up.
#pragma once
#include <cstdint>

// One field of a colour word.
struct ColourField {
    uint32_t mask;
    uint32_t shift;
    uint32_t width;     // bits
    uint32_t maximum;
    uint32_t unit;      // the value of one step of the field
};

extern const ColourField kColourRed;
extern const ColourField kColourGreen;
extern const ColourField kColourBlue;

uint32_t GetRed(uint32_t colour);
uint32_t GetGreen(uint32_t colour);
uint32_t GetBlue(uint32_t colour);
// Replace one field; the value is taken as a signed 16-bit number and is not
// masked, as the drawing code has always relied on passing 0..255.
void SetRed(uint32_t& colour, int value);
void SetGreen(uint32_t& colour, int value);
void SetBlue(uint32_t& colour, int value);
// Every field times factor / 1000 (factor in thousandths), kept within
// 0..maximum.
uint32_t ScaleColour(uint32_t colour, int factor);

// The sixteen default trace colours; channel k takes colour k mod 16.
extern uint32_t gDefaultTraceColours[16];

// Interface colours of the drawn screen and the print code; the setup
// defaults take a few of them.
extern uint32_t gPaletteBlack;
extern uint32_t gPaletteWhite;
extern uint32_t gPaletteRed;
extern uint32_t gPaletteGreen;
extern uint32_t gPaletteBlue;
extern uint32_t gPaletteYellow;
extern uint32_t gPaletteCyan;
extern uint32_t gPaletteMagenta;
extern uint32_t gPaletteLightCyan;
extern uint32_t gPaletteSkyBlue;        // blue with green at two thirds
extern uint32_t gPaletteLightRed;
extern uint32_t gPaletteLightGreen;
extern uint32_t gPaletteLightYellow;
extern uint32_t gPaletteLightBlue;
extern uint32_t gPaletteLightMagenta;
extern uint32_t gPaletteDarkRed;        // 170, 0, 0
extern uint32_t gPaletteGrey51;
extern uint32_t gPaletteGrey63;
extern uint32_t gPaletteGrey127;
extern uint32_t gPaletteGrey170;
extern uint32_t gPaletteGrey204;
extern uint32_t gPaletteLightRed153;    // 255, 153, 153
extern uint32_t gPaletteLightRed191;    // 255, 191, 191

// Computes the trace colours and the interface colours from the field layout.
void InitColourPalette();
