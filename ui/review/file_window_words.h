// PLACEHOLDER: the request and result words of the file window (pop-up
// 11), defined here until the file window is built; that window owns them.
#pragma once
#include <cstdint>

// 1: the window chooses an existing recording to read; 0: it asks for the
// name of a new file (left in gCurrentFilePath, without extension).
extern uint8_t gFileWindowRead;
// 1 when the window was left with its exit button.
extern uint8_t gFileWindowExited;
