// The drawn (legacy) screen layer and the colour palette.
#pragma once

void InitLegacyScreen();
void InitColourPalette();
