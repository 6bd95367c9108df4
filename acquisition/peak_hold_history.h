// Per-channel history of recent values that the slope conditions compare
// against: the high byte of each channel's value, one entry per slot.
#pragma once
#include <cstdint>

#include "core/condition_record.h"

constexpr int kPeakHoldChannels = 244;
constexpr int kPeakHoldMaxSlots = 50;

extern uint8_t gPeakHoldHistory[kPeakHoldChannels][kPeakHoldMaxSlots];
extern uint8_t gPeakHoldSlot;
extern uint8_t gPeakHoldSlots;
extern int16_t gPeakHoldTicks;
extern uint16_t gPeakHoldTicksPerSlot;

// ResetPeakHoldHistory (setup_hooks.h) and StepPeakHoldHistory
// (frame_chain.h) keep the history.

// 1 when a channel of the condition's S1 set has moved by more than its S1
// slope (in 1/256 of its range) since the oldest slot.
uint8_t EvaluateSlopeCondition(const ConditionRecord& rec);
