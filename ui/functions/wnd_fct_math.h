// The measurement-kind window (pop-up 40): the kind of one of the chart
// page's calculations, row gMathFunctionRow, stored as soon as it is
// chosen.
#pragma once
#include <cstdint>

class CustomUserControl;
struct UserControlClass;

constexpr int32_t kMathFunctionWindow = 40;
// Nineteen measurement kinds, 0 "Valeur mini" to 18 "Ecart-Type".
constexpr int kMeasurementKinds = 19;

// The calculation row the window edits (0 to 4), set by its opener.
extern int32_t gMathFunctionRow;

// The stored kind of a calculation as the window shows it: a kind no
// button stands for becomes 0.
uint8_t RepairedMeasurementKind(uint8_t kind);

CustomUserControl* MakeWndFctMath(const UserControlClass& type);
