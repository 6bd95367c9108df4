// The on-screen text keyboard of the drawn menu screen: a grid of 108
// characters, the text under edit above it and a replacement column of soft
// keys. Opened only by item handlers that nothing in the instrument reaches.
#pragma once
#include <cstdint>

#include "menus/menu_model.h"

constexpr int kKeyboardColumns = 18;
constexpr int kKeyboardRows = 6;
constexpr int kEditBufferSize = 256;
// The grid in reading order, code page 1252.
extern const char kKeyboardChars[kKeyboardRows][kKeyboardColumns + 1];

struct TextEditState {
    char buffer[kEditBufferSize];
    uint8_t length;
    uint8_t cursor;
    char* text;
    uint8_t fileNameMode;
    uint8_t savedRow;
};
extern TextEditState gTextEdit;
// The key position the key dispatch used last (kNoMenuRow for none).
extern uint8_t gLastMenuKey;

struct KeyboardCell {
    uint8_t column;   // 255: not in the grid
    uint8_t row;
};
KeyboardCell FindKeyboardChar(char character);

// Grid geometry from the current line height and menu geometry.
struct KeyboardGeometry {
    int left;
    int top;          // of row 0
    int cellWidth;
    int cellHeight;
    int pitchX;       // cell plus the 8-pixel gap
    int pitchY;
};
KeyboardGeometry GetKeyboardGeometry();

void OpenTextEditor(int validate);
void EditItemText();
void CommitTextEdit();
void CleanEditBuffer();
void DrawTextKeyboard();
void DrawEditedText();
void DrawKeyboardCell(int column, int row, bool highlighted);
void HighlightKeyboardChar(bool highlighted, char character);
void RedrawKeyboardCursor();
// The touch at gTouchX, gTouchY while the keyboard is up.
void OnTextKeyboardTouch();
void NextKeyboardChar();
void PreviousKeyboardChar();
void KeyboardCharRowDown();
void KeyboardCharRowUp();
void KeyboardCharColumnLeft();
void KeyboardCharColumnRight();
void KeyboardCursorRight();
void KeyboardCursorLeft();
// 8 backspace, 127 delete, 32..255 a character; others nothing.
void TypeKeyboardChar(int code);
void InsertKeyboardSpace();

extern const MenuItem kSpaceItem;
extern const MenuItem kKeyboardLeftItem;
extern const MenuItem kKeyboardRightItem;
