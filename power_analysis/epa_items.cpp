#include "power_analysis/epa_items.h"

// Filled by the apply step of the power-analysis set-up once the item
// validation and the item scales are built; until then the table stays zero.
uint32_t gEpaItems[kAnalysisItemSlots] = {};
uint8_t gEpaItemCount = 0;
float gEpaItemScale[kAnalysisItemSlots] = {};
float gEpaItemTop[kAnalysisItemSlots] = {};
float gEpaItemBottom[kAnalysisItemSlots] = {};
char gEpaItemUnit[kAnalysisItemSlots][kEpaItemUnitSize] = {};
