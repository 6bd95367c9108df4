#include "display/chart_paper.h"

SharedWord<uint16_t> gLegacyRefreshCountdown = 0;

// The read-out rows are laid out on the legacy drawn screen, which draws
// nothing in this system: there are no row metrics to take.
void InitReadoutRowMetrics() {}
