// The sampling-period codes of the command link: a value and a time unit
// ("MICro", "MILlisec", "Sec", "MIn", "HOurs") to an index of
// gSamplingPeriods, and back for the queries.
#pragma once
#include <cstdint>

// The code of value in unit; false (error 3 raised, *code untouched) when
// the pair names no period of the table, so that a caller stores nothing.
bool PeriodCodeFromArguments(int32_t value, int32_t unit, uint32_t* code);
// The value and unit index of a stored code. A code that no conversion
// produces (beyond the value table) gives the value 0.
void PeriodFromCode(uint32_t code, int32_t* value, int32_t* unit);

// The value table the periods and the replay speeds share: the index of a
// value (-1 when absent) and the value of an index (0 outside the table).
int32_t PeriodValueIndex(int32_t value);
int32_t PeriodValueAt(int32_t index);
