// Display codes of the items and their read-out texts.
#pragma once
#include <cstdint>

#include "core/setup_record.h"

// Room for a read-out: a label, "= ", a value and its unit.
constexpr int kEpaReadoutTextSize = 48;

// Signed 16-bit display code of every item (value = code x its scale), and
// the same codes for the recording writer.
extern int16_t gEpaItemValue[kAnalysisItemSlots];
extern int16_t gEpaItemRecordValue[kAnalysisItemSlots];

// Refreshes both codes of the item from the measurement results.
void ComputeEpaItemValue(int item);
// The item as a read-out line (text of kEpaReadoutTextSize bytes): a plain
// channel as its short name and value, the logic inputs as sixteen '0'/'1'
// characters, any other item as label, "= ", value and unit.
void FormatEpaReadout(char* text, int item);
