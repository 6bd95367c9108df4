// Defaults, range tables, validation and the application of the setup.
// A setup is never refused: every field is repaired in place.
#pragma once
#include <cstdint>

struct ChannelSet;
struct ConditionRecord;
struct SetupRecord;
struct TraceLayout;

extern uint8_t gVariantCode;
// The largest allowed sampling-period index.
extern uint8_t gMaxChartSpeedIndex;
// The two trace-height maxima (channel traces, logic traces).
extern uint8_t gChannelTraceHeightMax;
extern uint8_t gLogicTraceHeightMax;
extern uint8_t gVariantStartupCount;

void SetVariantLimits();
void ApplyVariantRestrictions();
void ResetSetupToDefaults();
// Always returns 0.
int ValidateSetup();
// Validates the setup and propagates it to the hardware and derived values.
void ApplySetup();

void ValidateChannelSettings(int channel);
void ValidateChannelSettingsIn(int channel, SetupRecord& image);
void ClampChannelGainFactor(int channel);
void ValidateConditionRecord(ConditionRecord* record, int maxMode);
void ValidateTriggerAndAlarmConditions();
void ClampFunctionSources(int n);
void ComputeFunctionScale(int n);
void ClampChannelIndex(uint8_t* channel);
// The logic trace height within 3 and its maximum.
void ClampLogicTraceHeight();
void ClampChannelSetToModel(ChannelSet* set);
void ClampTraceLayout(TraceLayout* layout);
void ResetTraceLayout(TraceLayout* layout);
// Non-finite becomes 1, magnitudes are capped at 1e15 and those below
// 1e-15 become 0. Returns whether the value was finite.
bool SanitiseFloat(float* value);

// One row of the byte range tables as validation applies it: the bytes at
// offset (in the setup, or in the saved state), count of them, each within
// minimum..maximum after validation (channel-index rows resolved).
struct SetupRangeRow {
    bool inSavedState;
    uint16_t offset;
    uint16_t count;
    uint8_t minimum;
    uint8_t maximum;
    uint8_t defaultValue;
};
// Every row of the main, trigger-and-recording and saved-state tables.
const SetupRangeRow* SetupByteRanges(int* count);

// The byte and word tables.
void ClampSetupByteFieldsFromTable();
void ResetSetupByteFieldsFromTable();
void ClampSetupWordFields();
void ResetSetupWordFields();
