// The review of a stored acquisition (memory blocks or a loaded file).
#pragma once
#include <cstdint>

void ShowStoredAcquisition();
// The banner lines of the stored run shown: which block or file, its period,
// trigger time and, with withPoints 1, its points per channel.
void FormatStoredRunBanner(uint8_t withPoints);
#include "platform/os/os_shared_word.h"
// The review load's step machine state is gReviewLoadState (run_control.h).
// Asks for the trace to be loaded again from the stored samples of the
// review window.
void RequestReviewLoad();
