#include "core/epa_item_descriptor.h"

uint32_t gEpaItems[kAnalysisItemSlots] = {};
uint8_t gEpaItemCount = 0;
