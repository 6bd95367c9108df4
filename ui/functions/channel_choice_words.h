// PLACEHOLDER: the request and result words of the channel pickers
// (pop-ups 61, 64 and 71), defined here until the pickers are built; the
// pickers own them, and the windows here only write the request and read
// the result.
#pragma once
#include <cstdint>

// Pop-ups 64 and 71: the channel shown as chosen, and the one handed back
// (the opener writes both; the window rewrites the result on a choice).
extern int16_t gChannelChoiceCurrent;
extern int16_t gChannelChoiceResult;
extern int16_t gChannelChoiceCurrent10;
extern int16_t gChannelChoiceResult10;
// Pop-up 61: the source shown as current, and the one picked (-1 none).
extern int32_t gSourceChoiceCurrent;
extern int32_t gSourceChoiceResult;
