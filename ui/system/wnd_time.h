// The date and time window's edited clock, which the deferred clock action
// writes to the clock chip when the window is left.
#pragma once

#include "remote/remote_services.h"

// What the window shows and will write. The window writes it under
// gDataMutex (its 500 ms refresh may still run while the action reads it).
extern ClockTime gEditedClock;
