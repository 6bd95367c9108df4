// The touch panel: the controller on the I2C bus found at start-up, and the
// thread that turns its reports into the host window's mouse messages.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

// The kind found: -1 none, 0, 1 or 2.
extern SharedWord<int32_t> gTouchController;
extern SharedWord<int32_t> gTouchExtentX;
extern SharedWord<int32_t> gTouchExtentY;
// 1 while kinds 1 and 2 report a contact down; the touch thread's alone.
extern int32_t gTouchDown;

// 1 when a controller was found and its thread started.
int StartTouchPanel();
void DetectTouchController();
int StartTouchForController();
// One reading call for the kind found; 0 when a read failed.
int ReadTouchSample();
