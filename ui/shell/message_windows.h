// The message windows of the shell: the error window (16) and the
// information window (17). Placeholder until the windows themselves are
// built: each call keeps its text, as the window would show it, and the
// number of the window it opens; nothing is drawn yet.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint8_t kErrorWindowId = 16;
constexpr uint8_t kInfoWindowId = 17;
constexpr size_t kErrorTextSize = 400;
constexpr size_t kInfoTextSize = 2048;

// The texts of the two windows (cut to their sizes) and the number of the
// window opened last (0 before any). User-interface thread only.
extern char16_t gErrorText[kErrorTextSize];
extern char16_t gInfoText[kInfoTextSize];
extern uint8_t gLastMessageWindow;
// Set to 1 just before ShowInfoMessage: the information window's second form.
extern uint8_t gInfoWindowOption;
// The option with which the information window was opened last.
extern uint8_t gShownInfoWindowOption;

// text is a Windows-1252 line or lines ('\n' between them).
void ShowErrorMessage(const char* text);
void ShowInfoMessage(const char* text);
