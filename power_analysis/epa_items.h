// The measurement items of power analysis: the working item table and the
// scale, range and unit of every item.
#pragma once
#include <cstdint>

#include "core/setup_record.h"

// What an item measures (bits 0-3 of its descriptor).
enum EpaItemKindCode : uint8_t {
    kEpaItemVoltage = 0,
    kEpaItemCurrent = 1,
    kEpaItemPower = 2,
    kEpaItemEnergy = 3,
    kEpaItemPowerFactor = 4,
    kEpaItemFrequency = 5,
    kEpaItemHarmonic = 6,
    kEpaItemChannel = 7,   // a plain input channel
    kEpaItemLogic = 8,     // the logic inputs
};

// Quantities of voltage and current items (bits 4-7).
enum EpaItemQuantityCode : uint8_t {
    kEpaQuantityRms = 0,
    kEpaQuantityDc = 1,
    kEpaQuantityPeak = 2,
    kEpaQuantityCrestFactor = 3,
    kEpaQuantityThd = 4,
    kEpaQuantityDistortion = 5,
    kEpaQuantityFundamental = 6,
};

// Unit texts hold up to five characters.
constexpr int kEpaItemUnitSize = 6;

inline uint8_t EpaItemKind(uint32_t item) { return static_cast<uint8_t>(item & 0xF); }
inline uint8_t EpaItemQuantity(uint32_t item) { return static_cast<uint8_t>((item >> 4) & 0xF); }
inline uint8_t EpaItemPhase(uint32_t item) { return static_cast<uint8_t>((item >> 8) & 0x3); }
// The input channel of a plain-channel item (bits 10-16).
inline uint8_t EpaItemChannel(uint32_t item) { return static_cast<uint8_t>((item >> 10) & 0x7F); }

// The validated working copy of the setup's item descriptors.
extern uint32_t gEpaItems[kAnalysisItemSlots];
extern uint8_t gEpaItemCount;
// Per item: the physical value of one display code, the ends of its range in
// physical units, and its unit text.
extern float gEpaItemScale[kAnalysisItemSlots];
extern float gEpaItemTop[kAnalysisItemSlots];
extern float gEpaItemBottom[kAnalysisItemSlots];
extern char gEpaItemUnit[kAnalysisItemSlots][kEpaItemUnitSize];
