// Shared between the screen's window and its board commands.
#pragma once
#include "platform/screen/screen.h"

// Passes a touch to the client and remembers where it was (a touch up from
// the board ends where the last touch was). User-interface thread only.
void ScreenDeliverTouch(TouchKind kind, int x, int y);
void ScreenLastTouch(int* x, int* y);
