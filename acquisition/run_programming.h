// What a run stores: the recorded channels as the acquisition memory and the
// record files hold them.
#pragma once
#include <cstdint>

#include "core/channel_set.h"

// The channels a run stores, into out, and their number. In power analysis
// the set is the items 0 .. AnalysisItemCount - 1 and the number is their
// count. Otherwise it is the setup's recorded set, where (with the
// function-channel flag) every function channel brings its sources, since
// function channels are recomputed and never stored; the number counts the
// channels below 204 and the logic word when it is recorded.
uint8_t CountRecordedChannels(ChannelSet* out);

// Whether each sample of a run storing the set (its function sources
// included) ends with the logic word: the logic inputs on, except beside
// exactly 16 channels below 204, whose samples are those 16 words alone.
// The descriptor, the tick, the controller and the record file all follow
// this one rule, so that what is stored and what is read agree.
bool RecordsLogicWord(const ChannelSet& set);

// The run's memory blocks: 2^c blocks of the acquisition memory, c the
// setup's block-count code.
extern uint8_t gCurrentBlock;
extern uint8_t gLastBlockIndex;
extern uint8_t gAllBlocksUsed;
extern uint8_t gBlockCountCode;
extern uint8_t gShownBlockCount;
extern uint32_t gHwStartPosition;
extern uint32_t gPreTriggerSampleCount;
// 1 when the stored run waits to be shown on the memory screen.
extern uint8_t gMemoryScreenPending;

// gSpeedIndex := speed, raised to gSpeedLimitIndex without a working FPGA
// and to 19 (1 ms) in analysis mode.
// Sampling-period index of 1 ms a sample: the fastest run the software
// stores itself; faster runs are the FPGA's.
constexpr int32_t kOneMillisecondIndex = 19;

void ClampSpeedIndex(int32_t speed);
void ApplySpeedSetting();
void ResetSpeedLimitIndex();
// 1 when SamplingSpeedIndex is at or above the smallest index the installed
// modules allow.
uint8_t IsSpeedAllowed();
// With the function-channel flag, adds to the setup's recorded set the
// sources of every recorded function channel that are missing.
void SyncFunctionChannelSources();

void AdvanceMemoryBlock();
void SetRunMemoryBounds(uint8_t block, uint8_t code);

// The FPGA's channel masks cover channels 0..15 only.
uint16_t ChannelBit(uint8_t n);
uint8_t IsHardwareTriggerChannel(uint8_t n);

void ClearAcqStatusRecord();
void SetTriggerLevelWord(uint8_t thresholdIndex, uint8_t channel, uint16_t level);
void UpdateNoHardwareTriggerMask();
void DisableTriggerRow(uint8_t row);
struct ConditionRecord;
void ProgramTriggerRow(const ConditionRecord& rec, uint8_t row);
// Programs the memory controller for a run it stores itself.
void ProgramAcquisitionRegisters(const ChannelSet& recorded, bool logic);

uint8_t ShowMemoryScreenIfPending();
void SwitchToMemoryMode();
