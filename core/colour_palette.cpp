/*
 * Packs and unpacks colour words through three field descriptors and fills the palette globals
 * from tables of fractions. The getters, setters and ScaleColour need no set-up. The palette
 * globals are all 0, the word for black, until InitColourPalette has run, so it must come before
 * any code that reads them.
 */
#include "core/colour_palette.h"

#include <cstddef>

// The members must agree with each other: maximum is mask >> shift and unit is 1 << shift. Reads
// use shift and maximum, writes use mask and shift, and the palette mix uses maximum and unit, so
// changing one alone makes them disagree.
const ColourField kColourRed = {0xFF, 0, 8, 255, 1};
const ColourField kColourGreen = {0xFF00, 8, 8, 255, 256};
const ColourField kColourBlue = {0xFF0000, 16, 8, 255, 65536};

uint32_t gDefaultTraceColours[16] = {};
uint32_t gPaletteBlack = 0;
uint32_t gPaletteWhite = 0;
uint32_t gPaletteRed = 0;
uint32_t gPaletteGreen = 0;
uint32_t gPaletteBlue = 0;
uint32_t gPaletteYellow = 0;
uint32_t gPaletteCyan = 0;
uint32_t gPaletteMagenta = 0;
uint32_t gPaletteLightCyan = 0;
uint32_t gPaletteSkyBlue = 0;
uint32_t gPaletteLightRed = 0;
uint32_t gPaletteLightGreen = 0;
uint32_t gPaletteLightYellow = 0;
uint32_t gPaletteLightBlue = 0;
uint32_t gPaletteLightMagenta = 0;
uint32_t gPaletteDarkRed = 0;
uint32_t gPaletteGrey51 = 0;
uint32_t gPaletteGrey63 = 0;
uint32_t gPaletteGrey127 = 0;
uint32_t gPaletteGrey170 = 0;
uint32_t gPaletteGrey204 = 0;
uint32_t gPaletteLightRed153 = 0;
uint32_t gPaletteLightRed191 = 0;

namespace {

uint32_t GetField(const ColourField& field, uint32_t colour) {
    const uint32_t shift = field.shift >= 32 ? 31 : field.shift;
    return (colour >> shift) & field.maximum;
}

// Clears the field and ORs in the value unmasked: 256 put into red sets bit 8, the lowest bit of
// green, and a negative value sign-extends into the bits above the field.
void SetField(const ColourField& field, uint32_t& colour, int value) {
    const uint32_t bits = field.shift >= 32 ? 0 : static_cast<uint32_t>(static_cast<int16_t>(value)) << field.shift;
    colour = (colour & ~field.mask) | bits;
}

int ScaleField(uint32_t value, int factor, const ColourField& field) {
    // The product is formed in 64 bits so that a large factor cannot overflow. 200 at factor 1500
    // gives 300, which is held at 255; 255 at 500 gives 127.
    const long long scaled = static_cast<long long>(value) * factor / 1000;
    if (scaled < 0) return 0;
    return scaled > field.maximum ? static_cast<int>(field.maximum) : static_cast<int>(scaled);
}

// A field value as a fraction of the field's maximum, integer division.
struct Fraction {
    uint32_t numerator;
    uint32_t denominator;
};

constexpr Fraction kNone = {0, 1};
constexpr Fraction kTwoTenths = {2, 10};
constexpr Fraction kQuarter = {1, 4};
constexpr Fraction kHalf = {1, 2};
constexpr Fraction kThreeFifths = {3, 5};
constexpr Fraction kTwoThirds = {2, 3};
constexpr Fraction kThreeQuarters = {3, 4};
constexpr Fraction kFourFifths = {4, 5};
constexpr Fraction kFull = {1, 1};

uint32_t FieldPart(const ColourField& field, Fraction fraction) {
    // Multiplying before dividing matters, since 2 / 3 alone is 0 in integers. Two thirds of 255
    // is 170, and the green unit 256 moves it to 43520, or 0xAA00.
    return field.maximum * fraction.numerator / fraction.denominator * field.unit;
}

struct ColourRow {
    Fraction red, green, blue;
};

uint32_t Mix(const ColourRow& row) {
    // Addition acts as OR here, because no fraction exceeds 1 and so nothing carries into the next
    // field.
    return FieldPart(kColourRed, row.red) + FieldPart(kColourGreen, row.green) + FieldPart(kColourBlue, row.blue);
}

// Entries 7 and 15 are the same mix, as are 8 and 14, so the sixteen slots hold fourteen different
// colours.
const ColourRow kTraceColours[16] = {
    {kFull, kFull, kFull},      {kNone, kFull, kFull},      {kFull, kFull, kNone},
    {kNone, kFull, kNone},      {kNone, kNone, kFull},      {kFull, kNone, kFull},
    {kHalf, kFull, kFull},      {kHalf, kHalf, kHalf},      {kNone, kTwoThirds, kFull},
    {kFull, kHalf, kHalf},      {kHalf, kFull, kHalf},      {kFull, kFull, kHalf},
    {kHalf, kHalf, kFull},      {kFull, kHalf, kFull},      {kNone, kTwoThirds, kFull},
    {kHalf, kHalf, kHalf},
};

struct PaletteRow {
    uint32_t* colour;
    ColourRow mix;
};

// Each row pairs a palette global with its mix; a new global stays 0 unless it gets a row here.
const PaletteRow kInterfaceColours[] = {
    {&gPaletteBlack, {kNone, kNone, kNone}},
    {&gPaletteWhite, {kFull, kFull, kFull}},
    {&gPaletteRed, {kFull, kNone, kNone}},
    {&gPaletteGreen, {kNone, kFull, kNone}},
    {&gPaletteBlue, {kNone, kNone, kFull}},
    {&gPaletteYellow, {kFull, kFull, kNone}},
    {&gPaletteCyan, {kNone, kFull, kFull}},
    {&gPaletteMagenta, {kFull, kNone, kFull}},
    {&gPaletteLightCyan, {kHalf, kFull, kFull}},
    {&gPaletteSkyBlue, {kNone, kTwoThirds, kFull}},
    {&gPaletteLightRed, {kFull, kHalf, kHalf}},
    {&gPaletteLightGreen, {kHalf, kFull, kHalf}},
    {&gPaletteLightYellow, {kFull, kFull, kHalf}},
    {&gPaletteLightBlue, {kHalf, kHalf, kFull}},
    {&gPaletteLightMagenta, {kFull, kHalf, kFull}},
    {&gPaletteDarkRed, {kTwoThirds, kNone, kNone}},
    {&gPaletteGrey51, {kTwoTenths, kTwoTenths, kTwoTenths}},
    {&gPaletteGrey63, {kQuarter, kQuarter, kQuarter}},
    {&gPaletteGrey127, {kHalf, kHalf, kHalf}},
    {&gPaletteGrey170, {kTwoThirds, kTwoThirds, kTwoThirds}},
    {&gPaletteGrey204, {kFourFifths, kFourFifths, kFourFifths}},
    {&gPaletteLightRed153, {kFull, kThreeFifths, kThreeFifths}},
    {&gPaletteLightRed191, {kFull, kThreeQuarters, kThreeQuarters}},
};

}  // namespace

uint32_t GetRed(uint32_t colour) { return GetField(kColourRed, colour); }
uint32_t GetGreen(uint32_t colour) { return GetField(kColourGreen, colour); }
uint32_t GetBlue(uint32_t colour) { return GetField(kColourBlue, colour); }
void SetRed(uint32_t& colour, int value) { SetField(kColourRed, colour, value); }
void SetGreen(uint32_t& colour, int value) { SetField(kColourGreen, colour, value); }
void SetBlue(uint32_t& colour, int value) { SetField(kColourBlue, colour, value); }

uint32_t ScaleColour(uint32_t colour, int factor) {
    // Starting from 0 drops bits 24 to 31 of the input.
    uint32_t scaled = 0;
    SetRed(scaled, ScaleField(GetRed(colour), factor, kColourRed));
    SetGreen(scaled, ScaleField(GetGreen(colour), factor, kColourGreen));
    SetBlue(scaled, ScaleField(GetBlue(colour), factor, kColourBlue));
    return scaled;
}

void InitColourPalette() {
    for (size_t i = 0; i < 16; ++i) gDefaultTraceColours[i] = Mix(kTraceColours[i]);
    for (const PaletteRow& row : kInterfaceColours) *row.colour = Mix(row.mix);
}
