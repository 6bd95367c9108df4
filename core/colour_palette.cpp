#include "core/colour_palette.h"

uint32_t gDefaultTraceColours[16] = {};
uint32_t gPaletteBlack = 0;
uint32_t gPaletteWhite = 0;
uint32_t gPaletteGrey51 = 0;
uint32_t gPaletteYellow = 0;
uint32_t gPaletteLightRed153 = 0;

namespace {

struct ColourField {
    uint32_t mask;
    uint32_t shift;
    uint32_t maximum;
    uint32_t unit;  // the value of one step of the field
};

const ColourField kRed = {0xFF, 0, 255, 1};
const ColourField kGreen = {0xFF00, 8, 255, 256};
const ColourField kBlue = {0xFF0000, 16, 255, 65536};

// A field value as a fraction of the field's maximum, integer division.
enum Fraction { kNone, kHalf, kTwoThirds, kFull };

uint32_t FieldPart(const ColourField& field, Fraction fraction) {
    switch (fraction) {
    case kHalf: return field.maximum / 2 * field.unit;
    case kTwoThirds: return field.maximum * 2 / 3 * field.unit;
    case kFull: return field.maximum * field.unit;
    default: return 0;
    }
}

uint32_t Mix(Fraction red, Fraction green, Fraction blue) {
    return FieldPart(kRed, red) + FieldPart(kGreen, green) + FieldPart(kBlue, blue);
}

uint32_t Level(uint32_t value) { return value * kRed.unit + value * kGreen.unit + value * kBlue.unit; }

struct TraceColourRow {
    Fraction red, green, blue;
};

// The sixteen default trace colours; channel k takes colour k mod 16.
const TraceColourRow kTraceColours[16] = {
    {kFull, kFull, kFull},      {kNone, kFull, kFull},      {kFull, kFull, kNone},
    {kNone, kFull, kNone},      {kNone, kNone, kFull},      {kFull, kNone, kFull},
    {kHalf, kFull, kFull},      {kHalf, kHalf, kHalf},      {kNone, kTwoThirds, kFull},
    {kFull, kHalf, kHalf},      {kHalf, kFull, kHalf},      {kFull, kFull, kHalf},
    {kHalf, kHalf, kFull},      {kFull, kHalf, kFull},      {kNone, kTwoThirds, kFull},
    {kHalf, kHalf, kHalf},
};

}  // namespace

void InitColourPalette() {
    for (int i = 0; i < 16; ++i) {
        gDefaultTraceColours[i] = Mix(kTraceColours[i].red, kTraceColours[i].green, kTraceColours[i].blue);
    }
    gPaletteBlack = Mix(kNone, kNone, kNone);
    gPaletteWhite = Mix(kFull, kFull, kFull);
    gPaletteGrey51 = Level(51);
    gPaletteYellow = Mix(kFull, kFull, kNone);
    gPaletteLightRed153 = FieldPart(kRed, kFull) + 153 * kGreen.unit + 153 * kBlue.unit;
}
