// The setup record: the whole configuration of the instrument, the exact
// image of the setup file.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t kSetupRecordSize = 34008;

// The fields are laid over these bytes by the setup record's own code; until
// then the runtime reads the few bytes it needs by their offsets.
struct SetupRecord {
    uint8_t raw[kSetupRecordSize];
};
static_assert(sizeof(SetupRecord) == kSetupRecordSize);

extern SetupRecord gSetup;

// Offsets read by the runtime.
constexpr size_t kSetupAnalysisModeByte = 21122;  // 1 in power-network analysis mode
constexpr size_t kSetupDisplayViewByte = 23449;   // memory view of the display
constexpr size_t kSetupTraceLayoutByte = 18172;   // trace layout of the display
