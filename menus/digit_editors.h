// The two digit-by-digit editors of the drawn menu screen: the scientific
// editor of a float (a signed four-digit mantissa and a power of ten) and the
// digit editor of a 16-bit word with fixed digits and decimals. One edit
// cursor serves both.
#pragma once
#include <cstdint>

#include "menus/menu_model.h"

// Position under edit, 0 to 5.
extern uint8_t gEditCursor;

// The scientific editor's state, taken when the selected item is drawn.
struct ScientificEditState {
    float* value;
    int32_t mantissa;    // signed, 1000..9999 in magnitude once normalised
    int8_t exponent;
};
extern ScientificEditState gScientificEdit;

// "%+6.3f E%c%d" of the float, normalised; a zero, an infinite or a NaN
// value shows as 0. mantissa and exponent (either may be null) get the
// signed mantissa and the exponent. text has room for 24 bytes.
void FormatScientificValue(float value, char* text, int32_t* mantissa, int8_t* exponent);
// The character of the text the edit cursor stands on.
int ScientificCursorIndex(uint8_t cursor);
void DrawScientificEditor(bool selected, const MenuItem& item);
// Steps the float of the last selected drawing, only while no acquisition
// runs.
void StepScientificValue(int direction);

// "%0W.Nf " of the word over 10^N (W = digits + 1) with a sign first when
// signed, or "%04d " with no decimals; text has room for 24 bytes.
void FormatDigitValue(const MenuItem& item, char* text);
// The list text's form: "%5.Nf " of the word over 10^N.
void FormatDigitListValue(const MenuItem& item, char* text);
// The character of the editor text the cursor stands on, past the point.
int DigitCursorIndex(const MenuItem& item, uint8_t cursor);
void DrawDigitEditor(bool selected, const MenuItem& item);
void StepDigitValue(const MenuItem& item, int direction);

// The arrow buttons: move the cursor and refresh, nothing at the ends.
void OnEditCursorRight();
void OnEditCursorLeft();
