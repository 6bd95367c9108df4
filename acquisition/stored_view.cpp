#include "acquisition/stored_view.h"

// Placeholder: the chart views that show stored runs are not built yet.
void ShowStoredAcquisition() {}

SharedWord<uint8_t> gReviewLoadState = 0;

void RequestReviewLoad() { gReviewLoadState = 1; }
