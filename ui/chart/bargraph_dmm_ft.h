// The static multimeter-style channel panel: its set-up binds its elements
// and does nothing else (no page places it).
#pragma once

class CustomUserControl;
struct UserControlClass;

// The panel's 65 names in binding order.
extern const char* const kBargraphDmmFtNames[65];

CustomUserControl* MakeBargraphDMM_FT(const UserControlClass& type);
