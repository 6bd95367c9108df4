// The setup's colour words (red in bits 0-7) as the opaque ARGB colours of
// brushes and bitmap pixels (red in bits 16-23): both the drawing and the
// user interface's brushes take their colours through these.
#pragma once
#include <cstdint>

void ToOpaqueArgb(uint32_t colour, uint32_t* out);
uint32_t ColourToOpaqueArgb(uint32_t colour);
