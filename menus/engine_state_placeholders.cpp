// PLACEHOLDERS: see engine_state_placeholders.h.
#include "menus/engine_state_placeholders.h"

uint8_t gShowingLiveData = 1;
