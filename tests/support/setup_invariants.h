// What every validated setup must satisfy, whatever bytes it came from.
#pragma once
#include <string>

// Checks gSetup and gSavedState after ValidateSetup; returns an empty text
// when every invariant holds, else the first one broken.
std::string CheckValidatedSetup();
