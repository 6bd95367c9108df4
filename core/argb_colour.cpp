#include "core/argb_colour.h"

void ToOpaqueArgb(uint32_t colour, uint32_t* out) { *out = ColourToOpaqueArgb(colour); }

// The setup's colour words hold red in their low byte, as the palette and
// the drawing layer build them; brushes and bitmap pixels read red from bits
// 16-23, so red and blue change places here, once for every user.
uint32_t ColourToOpaqueArgb(uint32_t colour) {
    return 0xFF000000u | (colour & 0xFFu) << 16 | (colour & 0xFF00u) | (colour >> 16 & 0xFFu);
}
