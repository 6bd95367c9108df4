// What every validated setup must satisfy, whatever bytes it came from.
#pragma once
#include <string>

struct SetupRecord;
struct SavedState;

// Checks gSetup and gSavedState after ValidateSetup; returns an empty text
// when every invariant holds, else the first one broken.
std::string CheckValidatedSetup();

// Compares gSetup and gSavedState after a second validation with copies
// taken after the first; returns an empty text when no byte changed, else
// the first one that did.
std::string ChangeBySecondValidation(const SetupRecord& setup, const SavedState& state);
