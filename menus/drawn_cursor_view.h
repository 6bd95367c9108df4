// The drawn trace screen's cursors: the touch that picks and drags a time or
// level cursor, and the cursor menu page. Cursor positions stay the
// thousandths every live reader uses; the drawn screen maps its pixels
// through them. Nothing delivers a touch or a key here.
#pragma once
#include <cstdint>

// The drawn plot and the cursor channel's band, in surface pixels.
struct DrawnPlotGeometry {
    int top;
    int left;
    int width;
    int height;
    int bandTop;      // from the plot top
    int bandHeight;
    uint8_t sharedBand;   // the channels share one band (XY, analysis)
};
extern DrawnPlotGeometry gDrawnPlot;
// 1 while a touch is held.
extern uint8_t gDrawnTouchHeld;
// The last key code the drawn screen took (1001 scrolls left).
extern uint16_t gLastLegacyKeyCode;

// The pixel line of a cursor 0..3 (time cursors x, level cursors y; the
// axes swap on a vertical chart).
int DrawnCursorLine(int cursor);
// The touch on the trace: down 1 for a new touch, 0 while it moves.
void HandleCursorDrag(int x, int y, int down);

void OpenCursorMenu();
void EnterCursorMode();
void LeaveCursorMode();
void SelectCursorPair(uint8_t pair);
void OnCursorScrollItem();
extern uint8_t gCursorScrollStep;   // 0..3: 1 pixel, 1 division, 5 divisions, 1 page
extern uint8_t gCursorTablePage;
void NextCursorTablePage();
// "Horloge" Rel/Abs (the setup's absolute time axis): idle, the stored
// acquisition is shown again; during a run the menu closes and the record
// key acts.
void OnCursorClockItem();
// The mode chooser: after a step key (1232, 2104, 2105, 2256) the mode and
// pair follow the active cursor, otherwise the active cursor follows them.
void OnCursorModeChooser();

// Only while the drawn trace screen (menu screen 11) is open.
void RedrawReviewView();
// The trace colour of a power-analysis display item (from 1): a plain
// channel item takes its channel's colour.
uint32_t GetAnalysisItemColour(int item);
