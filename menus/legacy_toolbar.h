// The drawn toolbar: a bitmap at the top right of the menu area split into
// eight touch zones, and the toolbar page of ten buttons. Only the bitmap's
// loading runs in the instrument; no touch reaches either.
#pragma once
#include <cstdint>

#include "menus/menu_model.h"

struct ToolbarButton {
    uint8_t kind;      // 0 the first button colour, else the second
    uint8_t flags;     // bit 0 two-line label, bit 1 wide (410 pixels, else 200)
    uint8_t xOffset;   // 0 or 210 from the left of the button area
    uint8_t row;       // 0..7
    const MenuItem* item;
};
constexpr int kToolbarButtonCount = 10;
extern const ToolbarButton kToolbarButtons[kToolbarButtonCount];
constexpr int kToolbarZones = 8;
// The button each zone leads to.
extern const uint8_t kToolbarZoneButtons[kToolbarZones];

extern BitmapDescriptor gToolbarBitmap;   // resource 196
extern uint8_t gToolbarEnabled;
extern uint8_t gToolbarActive;

void LoadToolbarBitmap();
void DrawToolbar();
// The zone (0..7) of the toolbar under (x, y), -1 outside it or while the
// toolbar has no width.
int ToolbarZoneAt(int x, int y);
void OnToolbarTouch();
void ShowToolbarPage();
// The button's box: left, top, right, bottom.
struct ToolbarBox {
    int left;
    int top;
    int right;
    int bottom;
};
ToolbarBox ToolbarButtonBox(const ToolbarButton& button);
void DrawToolbarButton(const ToolbarButton& button);
// The first button whose box strictly holds (x, y); -1 for none.
int ToolbarButtonAt(int x, int y);
void OnToolbarButtonTouch();
