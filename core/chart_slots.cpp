/*
 * Holds the shared slot table, zeroed so that no channel starts with a slot.
 */
#include "core/chart_slots.h"

ChartSlotTable gChartSlots = {};
