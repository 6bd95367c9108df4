#include "core/legacy_drawing.h"

// Placeholders until the drawing primitives and the palette are built.
void InitLegacyScreen() {}
void InitColourPalette() {}
