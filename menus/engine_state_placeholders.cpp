// PLACEHOLDERS: see engine_state_placeholders.h.
#include "menus/engine_state_placeholders.h"

uint16_t gConvertedFrame[245];
uint8_t gShowingLiveData = 1;
