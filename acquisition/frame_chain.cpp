#include "acquisition/frame_chain.h"

SharedWord<uint8_t> gLegacy320msFlag = 0;

// Placeholders: the chart frame envelope and the XY plotting step come with
// the chart views; the trigger reset request is named in the slow pass but
// given no behaviour, so it does nothing.
void TrackFrameEnvelope() {}
void UpdateXyPlot() {}
void ServiceTriggerResetRequest() {}
