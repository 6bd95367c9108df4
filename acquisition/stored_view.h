// The review of a stored acquisition (memory blocks or a loaded file).
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

void ShowStoredAcquisition();

// The review load's step machine state: 0 idle, 1 requested, then its
// loading steps. Asked for from the user-interface thread, stepped by the
// main loop; the step machine itself comes with the stored-run review.
extern SharedWord<uint8_t> gReviewLoadState;
// Asks for the trace to be loaded again from the stored samples of the
// review window.
void RequestReviewLoad();
