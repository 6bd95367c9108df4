// The drawn (legacy) screen layer.
#pragma once

void InitLegacyScreen();
