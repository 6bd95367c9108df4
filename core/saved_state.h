// The saved state: run-time state that survives a restart (the state file).
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t kSavedStateSize = 1920;

struct SavedState {
    uint8_t raw[kSavedStateSize];
};
static_assert(sizeof(SavedState) == kSavedStateSize);

extern SavedState gSavedState;

// Offsets of the bytes the runtime uses.
constexpr size_t kStateLanguageByte = 0;
constexpr size_t kStateAcquisitionByte = 2;
constexpr size_t kStateChartRunByte = 4;
constexpr size_t kStateWord6 = 6;
constexpr size_t kStateKeyClicksByte = 8;
constexpr size_t kStateFolderUseByte = 12;
constexpr size_t kStateAutoDimOnByte = 15;
constexpr size_t kStateAutoDimMinutesByte = 16;
constexpr size_t kStateBacklightByte = 42;
