// The layout of the drawn menu screen: every column as a title and the list
// texts of its items, the soft keys of the active column, and the two tables
// through which a touch or a key finds its item (gMenuLineOwner,
// gSoftKeyRow). Drawing goes to the drawn layer, which shows nothing unless
// its surface is open.
#pragma once
#include <cstddef>
#include <cstdint>

#include "menus/menu_model.h"

// Inside a list text: switch to the value colour, and back.
constexpr char kValueColourOn = '\x01';
constexpr char kValueColourOff = '\x02';

// Colour pairs of the menu screen.
constexpr uint32_t kMenuActiveText = 0x000000;
constexpr uint32_t kMenuActiveBackground = 0xFFFFFF;
constexpr uint32_t kMenuNormalText = 0xFFFFFF;
constexpr uint32_t kMenuNormalBackground = 0x404040;
constexpr uint32_t kMenuValueColour = 0x00FFFF;
constexpr uint32_t kMenuHighlightText = 0x000000;
constexpr uint32_t kMenuHighlightBackground = 0x00FFFF;

// Titles that own no line: a column kept as a placeholder, and the wide
// blank title drawn as a separator bar.
extern const TextEntry kMenuPlaceholderTitle;
extern const TextEntry kMenuWideBlankTitle;

void RenderMenuScreen();
// The instrument shows the drawn screen nowhere.
void PresentMenuScreen();
// For custom renderers: clears the rest of the line and starts the next one,
// owned by the column being laid out.
void AdvanceMenuLine();
void ClearToMenuEdge();
void ClearToScreenEdge();
// Lines 1 to 20 that have an owner lose it and are cleared; others nothing.
void ClearMenuLine(int line);
// The signed value / 10 with one decimal, or / 1000 with three when bit 3
// of count is set, then a blank; text has room for 16 bytes.
void FormatFixedPoint(uint8_t count, int16_t value, char* text);
// The item's text in the column list, control bytes included; empty for
// unlisted items and types that list nothing. text has room for size bytes.
void BuildMenuListText(const MenuItem& item, char* text, size_t size);
// Draws the key of the active column's row from the key position on and
// moves the position past the keys it takes; positions from 10 on do
// nothing.
void DrawSoftKeyItem(int row, int* position);
void DrawSoftKeyBox(int position, int extraKeys, int lines, bool selected, BitmapDescriptor* icon);
// The choice a value shows: choice 0 for a value at or past the count.
uint8_t ShownChoice(const MenuItem& item);
