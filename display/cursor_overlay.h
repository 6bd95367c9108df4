// The cursor overlay of the drawn trace screen: how many cursors are drawn
// and whether the level cursors show, kept in step with the run and the
// cursor channel. The review's redraw refreshes it when a stored run has
// been drawn, so it lives with the trace views rather than with the menu
// page that opens it.
#pragma once
#include <cstdint>

// The cursor mode (gCursorMode) of the two level cursors.
constexpr uint8_t kCursorModeLevel = 1;

// The overlay's effects on shared state. Marked active by the cursor texts
// and the cursor menu; a suspension keeps it from running.
extern uint8_t gCursorOverlayActive;
extern uint8_t gCursorOverlaySuspended;
// The cursor channel is displayed, so level cursors and values are shown.
extern uint8_t gCursorShown;
// The cursors drawn: 2 while an acquisition runs, else 4.
extern uint8_t gDrawnCursorCount;
void DrawCursorOverlay();
void RefreshCursorOverlay();
