// The trigger and alarm condition record. Only the
// layout lives here; the evaluation belongs to the acquisition engine.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/channel_set.h"

#pragma pack(push, 1)

// 160 bytes, little-endian, part of the SetupRecord image.
struct ConditionRecord {
    uint8_t IsLogic;             // 1 tests the logic inputs, 0 analog channels
    uint8_t ChannelMode;         // 0 one channel, 1 a combination, 2 the learned-waveform test
    uint8_t Combination;         // ChannelMode 1: 0 any (or), 1 all (and), 2 slope
    uint8_t Channel;             // channel 0..243 for ChannelMode 0 and 2
    uint8_t ThresholdIndex;      // 0 S1, 1 S2 (ChannelMode 0)
    uint8_t Below;               // 0 true above the threshold, 1 true at or below
    uint8_t LevelMode;           // 1 level, 0 edge
    uint8_t AnyLogicInput;       // with IsLogic: 1 any selected input (or), 0 all (and)
    ChannelSet S1Channels;       // channels tested against S1 (slope: channels whose slope is tested)
    ChannelSet S2Channels;       // channels tested against S2
    ChannelSet S1BelowChannels;  // channels whose S1 test is at-or-below
    ChannelSet S2BelowChannels;  // the same for S2
    uint32_t LogicLevels;        // wanted level of each logic input (bit n = input n + 1)
    uint32_t LogicIgnoreMask;    // inputs that take no part (bit set = ignored)
};

#pragma pack(pop)

static_assert(sizeof(ConditionRecord) == 160);
static_assert(offsetof(ConditionRecord, IsLogic) == 0);
static_assert(offsetof(ConditionRecord, ChannelMode) == 1);
static_assert(offsetof(ConditionRecord, Combination) == 2);
static_assert(offsetof(ConditionRecord, Channel) == 3);
static_assert(offsetof(ConditionRecord, ThresholdIndex) == 4);
static_assert(offsetof(ConditionRecord, Below) == 5);
static_assert(offsetof(ConditionRecord, LevelMode) == 6);
static_assert(offsetof(ConditionRecord, AnyLogicInput) == 7);
static_assert(offsetof(ConditionRecord, S1Channels) == 8);
static_assert(offsetof(ConditionRecord, S2Channels) == 44);
static_assert(offsetof(ConditionRecord, S1BelowChannels) == 80);
static_assert(offsetof(ConditionRecord, S2BelowChannels) == 116);
static_assert(offsetof(ConditionRecord, LogicLevels) == 152);
static_assert(offsetof(ConditionRecord, LogicIgnoreMask) == 156);
