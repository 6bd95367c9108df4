#include "display/display_refresh.h"

// The replay view's keys are not built yet, so it is never selected.
uint8_t gReplayView = 0;

// Placeholder: the trace display it rebuilds is not built yet.
void RestartDisplay() {}
