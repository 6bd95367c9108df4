#include "core/legacy_drawing.h"

// Placeholder until the drawing primitives are built.
void InitLegacyScreen() {}
