/*
 * Defines the pickers' shared words; only gSourceChoiceResult starts at -1, the others at 0.
 */
#include "ui/functions/channel_choice_words.h"

int16_t gChannelChoiceCurrent = 0;
int16_t gChannelChoiceResult = 0;
int16_t gChannelChoiceCurrent10 = 0;
int16_t gChannelChoiceResult10 = 0;
int32_t gSourceChoiceCurrent = 0;
int32_t gSourceChoiceResult = -1;
