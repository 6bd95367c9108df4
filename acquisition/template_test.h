// The template (GO/NO-GO) test of memory runs: a tolerance band of one lower
// and one upper limit per trace point, built from a reference run, kept in
// "GONOGO.bin", and runs judged against it point by point.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/channel_set.h"
#include "platform/os/os_shared_word.h"

constexpr int kTemplatePoints = 1000;
constexpr uint16_t kPointNotTested = 0xFFFF;

#pragma pack(push, 1)
struct GoNoGoTemplate {
    uint16_t LowerLimit[kTemplatePoints];
    uint16_t UpperLimit[kTemplatePoints];
    uint16_t RowMax[kTemplatePoints];
    uint16_t RowMin[kTemplatePoints];
};
#pragma pack(pop)
static_assert(sizeof(GoNoGoTemplate) == 8000);
static_assert(offsetof(GoNoGoTemplate, UpperLimit) == 2000);
static_assert(offsetof(GoNoGoTemplate, RowMax) == 4000);
static_assert(offsetof(GoNoGoTemplate, RowMin) == 6000);

extern GoNoGoTemplate gGoNoGoTemplate;
extern const char kGoNoGoFilePath[];

// Tolerances, in memory only (percent).
extern uint8_t gTemplateTimeTolerance;
extern uint8_t gTemplateAmplitudeTolerance;
extern uint8_t gTemplateStartPercent;
extern uint8_t gTemplateEndPercent;

extern uint8_t gTemplateChannel;
// The channels the template view draws with the band.
extern ChannelSet gTemplateDisplaySet;
// Shared: the run's start and trigger set them on the main thread or the
// tick, the comparison runs on the tick.
// 0 no template run, 1 repeat mode (live comparison), 2 single comparison.
extern SharedWord<uint8_t> gTemplateRepeat;
// 0 idle, 1 triggered, 2 comparing.
extern SharedWord<uint8_t> gTemplatePhase;
extern SharedWord<int32_t> gTemplateIndex;
extern SharedWord<uint8_t> gTemplateFailed;
extern uint8_t gTemplateLoaded;

// Written whole: a failed save leaves the previous file.
uint32_t SaveGoNoGoFile();
void LoadGoNoGoFile();
// The setup's template switch (part of applying the setup).
void ApplyGoNoGoSetting();
// The band from the trace rows of the stored run (gTraceRing).
void ComputeTemplateEnvelope();
void BuildGoNoGoTemplate();
// One trace row r compared with the band at gTemplateIndex.
void TemplateComparePoint(uint16_t row);
// The 200 Hz step after the acquisition state machine.
void TemplateCheckStep();
// 1 unless a single-comparison run ends having passed (0).
uint8_t CompareWithGoNoGoTemplate();
// A repeat-mode run re-arms at the end of its post-trigger part while it passes.
bool TemplateRepeatsRun();
// Opens the template view on the stored run; refused while a run or the
// chart runs.
void EnterGoNoGoMode();
// The band built again from the cursor channel, after the file is saved;
// the result of the file's writing (0 written).
uint32_t SaveAndUpdateGoNoGoTemplate(uint8_t cursorChannel);
// Builds the band when a run has been stored since start-up.
void UpdateGoNoGoTemplateIfLoaded();
// Adds the channel to the displayed (compared) set, or takes it out.
void ToggleTemplateChannel(uint8_t channel);
// 2 when no channel is displayed, 1 when a displayed one is not recorded, else 0.
uint8_t TemplateChannelsNotRecorded();
