// The brushes that every page shares, coloured from the setup.
#pragma once

void UpdateSharedBrushColours();
