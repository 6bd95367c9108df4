// Channel programming: the scan list of slots inside the FPGA, each slot one
// channel configuration record, and the sampling load it gives.
#pragma once
#include <cstdint>

#include "core/channel_set.h"
#include "platform/os/os_shared_word.h"

constexpr int kProgrammedChannels = 204;
constexpr int kModuleCountMax = 10;
constexpr int kSamplingPeriodCount = 40;

// The 8 bytes the FPGA receives for one slot (the spare word is not sent).
struct ChannelConfigRecord {
    uint16_t Select;     // module 1..10, input code, bit 9, temperature mode, resistance input
    uint16_t Range;      // range switch pattern and resistance bits
    uint16_t Averaging;  // averaging code 0..7
    uint16_t Spare;
};
static_assert(sizeof(ChannelConfigRecord) == 8);

// Select word.
constexpr int kSelectInputShift = 4;
constexpr uint16_t kSelectAlwaysSet = 1u << 9;
constexpr int kSelectTemperatureShift = 10;
constexpr uint16_t kSelectTemperatureMask = 3u << kSelectTemperatureShift;
constexpr uint16_t kSelectResistanceInput = 1u << 15;
// Range word.
constexpr uint16_t kRangeLeadSlot = 1u << 9;
constexpr uint16_t kRangeLowResistance = 1u << 10;
constexpr uint16_t kRangeHighResistance = 1u << 11;
constexpr uint16_t kRangeResistanceInput = 1u << 13;
constexpr uint16_t kRangeExtraSlot = (1u << 14) | (1u << 15);

extern ChannelConfigRecord gChannelConfig[kProgrammedChannels];
// Per channel: its main slot + 1.
extern uint16_t gSlotOfChannel[kProgrammedChannels];
// Per module: its first programmed channel + 1; 0 = none.
extern uint16_t gFirstChannelOfModule[kModuleCountMax];
extern ChannelSet gAcquisitionSet;
extern uint8_t gChannelGroup[kProgrammedChannels];
extern uint16_t gNextSlot;
extern uint16_t gSlotCount;
extern uint16_t gProgrammingLoad;
extern uint8_t gExtraAutoZeroSlots;
// 1 while the scan list is being written (the activity indicator pauses).
extern SharedWord<uint8_t> gProgrammingChannels;
extern uint16_t gSamplingLoad;
extern double gSampleFrequency;
// Set by the channel adjustment procedure for its duration: every channel
// then reads the adjustment input.
extern SharedWord<uint8_t> gAdjustmentInput;
extern const float gSamplingPeriods[kSamplingPeriodCount];

void ConfigureChannelAcquisition();
// Every way of putting a channel in use or out of it (the link, the channel
// pages and pickers, a setup file) changes the setup's recorded set only;
// this reprograms the scan list when that set no longer matches what the
// scan measures, so that no recorded channel goes unmeasured. Called by
// the main loop after each pass's commands and actions, and by a run's
// start before it takes a sample. True when it reprogrammed.
bool KeepScanListWithChannelsInUse();
// Adds the two source channels of every function channel of the set, 243
// down to 204, so that a source that is a function channel of lower number
// brings its own sources in turn; a function channel whose value is supplied
// elsewhere (own-value flag) stands for itself. Function channels count only
// while the set's function-channel flag is set.
void AddFunctionSources(ChannelSet* set);
void WriteChannelConfigToFpga(uint16_t slot, const ChannelConfigRecord& record);
// 0 plain, 1 with a lead-resistance slot, 2 with extra slots.
int GetSamplingClass(int channel);
uint16_t GetSamplingLoad();
int GetMinSamplingPeriodIndex();
float GetSamplingPeriodValue(int index);

// The parts of a record, for the programming and its tests.
uint16_t InputCodeOfChannel(int channel);
uint16_t RangeSwitchPattern(int rangeIndex);
// Weight of an averaging code in the sampling load.
uint16_t AveragingWeight(unsigned code);
