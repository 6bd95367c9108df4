// The module records: the four words each input module keeps in its serial
// memory, as read at module detection.
//
// Placeholder until module detection reads them: every record stays blank
// (not adjusted) and module A alone is assumed, as the instrument does when
// no module answers.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kModuleSlots = 10;  // slots A..J

struct ModuleRecord {
    int16_t coldJunctionOffset;   // hundredths of a degree; 1001 = not adjusted
    uint16_t coldJunctionSensor;  // cold-junction sensor number
    uint32_t adjustmentTime;      // upper 32 bits of the file time; 0 = blank
};
static_assert(sizeof(ModuleRecord) == 8);
static_assert(offsetof(ModuleRecord, coldJunctionOffset) == 0);
static_assert(offsetof(ModuleRecord, coldJunctionSensor) == 2);
static_assert(offsetof(ModuleRecord, adjustmentTime) == 4);

inline ModuleRecord gModuleRecords[kModuleSlots] = {};
// Modules found, 1..10 (module A is always assumed).
inline uint8_t gModuleCount = 1;
