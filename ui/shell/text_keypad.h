// The text keyboard (pop-up 18): five pages of keys over an entry field.
// One keyboard at a time: its request fields are shared by every opener,
// on the user-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "ui/shell/dialog_answers.h"

class CustomUserControl;
struct UserControlClass;

constexpr int32_t kTextKeypadWindow = 18;
constexpr size_t kTextKeypadPromptLength = 100;  // with the terminator
constexpr size_t kTextKeypadTextLength = 250;    // with the terminator

extern char16_t gTextKeypadPrompt[kTextKeypadPromptLength];
// In: the field's first text; out, once validated: the field's text.
extern char16_t gTextKeypadText[kTextKeypadTextLength];
// A character key inserts only while the field is shorter than this.
extern int32_t gTextKeypadMaxLength;
// 1 after validate, 0 after cancel; kept until the next answer.
extern uint8_t gTextKeypadValidated;

// Widens the prompt (99 characters at most) and the text (249) into the
// request fields; the maximum length and the answer are left alone.
void SetTextEntryPrompt(const char* prompt, const char* text);

// Fills the request fields, opens the keyboard and calls done when it is
// answered; done reads the answer with TakeTextKeypadText. E_FAIL when no
// keyboard opened.
HRESULT OpenTextKeypad(const char* prompt, const char* text, int32_t maxLength, DialogAnswered done);
// Set before opening: the field shows one bullet a character and keeps the
// typed text out of the element tree; the keyboard clears it as it loads.
extern uint8_t gTextKeypadMasked;
// OpenTextKeypad with an empty, masked field.
HRESULT OpenMaskedTextKeypad(const char* prompt, int32_t maxLength, DialogAnswered done);
// Wipes the request text (a masked entry once taken).
void ForgetTextKeypadText();
// The validated text, narrowed to the program's code page and cut to
// size; false, with out untouched, when the keyboard was cancelled.
bool TakeTextKeypadText(char* out, size_t size);

CustomUserControl* MakeWndTexte(const UserControlClass& type);
