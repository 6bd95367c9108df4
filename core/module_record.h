// The module records: the four words each input module keeps in its serial
// memory, as read at module detection.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kModuleSlots = 10;  // slots A..J

// Record words 0..3 as they follow each other in memory.
struct ModuleRecord {
    int16_t coldJunctionOffset;   // word 0: hundredths of a degree; 1001 = not adjusted
    uint16_t coldJunctionSensor;  // word 1: cold-junction sensor number
    uint32_t adjustmentTime;      // words 2 (low half) and 3: upper 32 bits of the file time; 0 = blank
};
static_assert(sizeof(ModuleRecord) == 8);
static_assert(offsetof(ModuleRecord, coldJunctionOffset) == 0);
static_assert(offsetof(ModuleRecord, coldJunctionSensor) == 2);
static_assert(offsetof(ModuleRecord, adjustmentTime) == 4);

inline ModuleRecord gModuleRecords[kModuleSlots] = {};
// Modules found, 1..10 (module A is always assumed).
inline uint8_t gModuleCount = 1;
