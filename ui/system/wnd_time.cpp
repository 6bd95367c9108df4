#include "ui/system/wnd_time.h"

ClockTime gEditedClock{};
