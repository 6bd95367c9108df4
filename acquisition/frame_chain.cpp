#include "acquisition/frame_chain.h"

// Placeholders until the per-frame acquisition tick, the value blocks, the
// trace ring, the conditions and the alarms are built: frames pass through
// without effect.
volatile uint8_t gLegacy320msFlag = 0;

void TrackFrameEnvelope() {}
void UpdateXyPlot() {}
void ServiceTriggerResetRequest() {}
