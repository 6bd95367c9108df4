// The numeric keypad (pop-up 10): a number with its sign, unit prefix and
// exponent, or in text mode a short free text, typed on twenty keys. The
// caller fills gNumericEntry, opens the keypad, and reads the record when
// it is answered; the keypad checks no range. One keypad at a time, on the
// user-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "ui/shell/dialog_answers.h"

class CustomUserControl;
struct UserControlClass;

constexpr int32_t kNumericKeypadWindow = 10;

struct NumericEntry {
    char unit[100];        // shown after the number; "ohm" shows as the ohm sign
    uint8_t textMode;      // 1: free text in `text`, no unit, prefix or exponent
    uint8_t integerOnly;   // 1: no point key
    uint8_t unitGiven;     // 0: unit taken from gActiveChannel
    uint8_t useTypeUnit;   // with unitGiven 0: the channel type's own unit
    double multiplier;     // base value = shown number x multiplier
    uint8_t noPrefix;      // 1: no prefix keys, no exponent key
    uint8_t hideUnitKeys;  // 1: no prefix keys (the exponent key stays)
    uint8_t noSubUnits;    // 1: no milli and micro keys
    uint8_t kiloMegaMode;  // 1: two prefix keys, kilo and mega
    char sign[10];         // "+", "-" or empty
    uint8_t noSign;        // 1: no sign key, no sign character
    uint8_t result;        // at close: 1 OK, 0 cancelled
    double value;          // in: the magnitude; after OK: the signed value in base units
    char text[150];        // text mode: in and out
    uint8_t durationHint;  // 1: the limits area shows the pre-trigger's duration
    char title[100];
    uint8_t firstKeyReplaces;
    char limitsText[100];  // shown under the keys when not empty
    double exponent;
    char expMarker[20];    // "E" while an exponent is typed
    char expSign[20];
};
extern NumericEntry gNumericEntry;

// Clears the flags and texts of the record but value, result and text.
void ResetNumericEntry();
// A text entry: the record reset, then title and text (99 and 149
// characters at most) in text mode, without sign or unit.
void PrepareNumericEntry(const char* title, const char* text);

// Opens the keypad on the record as the caller left it and calls done when
// it is answered (gNumericEntry.result 1: value holds the signed value in
// base units, or text the text). E_FAIL when no keypad opened.
HRESULT OpenNumericKeypad(DialogAnswered done);

CustomUserControl* MakeWndNum(const UserControlClass& type);
