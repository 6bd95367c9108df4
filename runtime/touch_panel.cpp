#include "runtime/touch_panel.h"

// Placeholder until the touch panel is built: no controller is detected.
void StartTouchPanel() {}
