#include "acquisition/stored_view.h"

#include "acquisition/run_control.h"

// Placeholders: the chart views that show stored runs, and the banner texts
// that describe them, are not built yet.
void ShowStoredAcquisition() {}
void FormatStoredRunBanner(uint8_t) {}

void RequestReviewLoad() { gReviewLoadState = 1; }
