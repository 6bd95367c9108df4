#include "acquisition/frame_chain.h"

SharedWord<uint8_t> gLegacy320msFlag = 0;

// The trigger reset request is named in the slow pass but given no
// behaviour, so it does nothing.
void ServiceTriggerResetRequest() {}
