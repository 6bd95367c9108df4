// Items of the drawn menus around the trigger conditions and the channel
// page: the trigger-channel item, the unreachable-threshold check, the
// channel page entry, the sensor zero calibration and the Direct/RMS choice.
// Only the "Fonc valid" action has a live caller; the rest is reached from
// menu records alone.
#pragma once
#include <cstdint>

#include "core/condition_record.h"

// The trigger menu hook the item handlers call after a change; it does
// nothing here and its callers rely on that.
void ShowTriggerMenu();

// The condition the trigger pages edit; null until a page points it at one.
extern ConditionRecord* gEditedCondition;
// Marks the 160 bytes of the edited condition as changed.
void MarkConditionChanged();
// "Entrée décl.": passes the chosen channel through the channel hook and
// marks the condition changed.
void OnTriggerInputChosen();
// Byte 0 of a condition the menus read as "off".
constexpr uint8_t kConditionOff = 1;
// 0 for a condition that is off; else 1 when a channel it watches has a
// threshold that cannot be reached in the channel's range (raw code 0xFFFF).
int HasUnreachableThreshold(const ConditionRecord& condition);

// The drawn screen's channel page (menu screen 4) for a channel 0..243;
// other channels do nothing.
void ShowChannelMenu(int channel);
// A channel column item: the channel page of the cursor row's channel.
void OpenChannelFromColumn();
// The channel of each row of a channel column (the row's item value).
extern uint8_t gChannelColumnChannels[11];
// The channel hooks of the display, read-out and analysis code: they pass
// the channel on unchanged.
int PassChannelThrough(int channel);

// "Voie": the channel group choice, stepped while its countdown runs on the
// channel list screen (menu screen 2); in power analysis the analysis
// channel screen instead.
extern uint8_t gChannelGroupChoice;
constexpr uint8_t kChannelGroupChoices = 4;
void OnChannelMainItem();

// The zero calibration of gActiveChannel's sensor: "Appliquer le signal",
// then on confirmation up to two passes, the second after
// gSensorZeroWaitMs when the first moved the displayed value by 0.005 or
// more.
extern uint32_t gSensorZeroWaitMs;
void StartSensorZeroCalibration();
// The confirmed calibration; the number of passes run.
int CalibrateSensorZero();

// 0 "Direct", 1 "RMS" for gActiveChannel; refused while a run or a file
// recording goes (the message posted). 1 when stored.
int SetChannelSubKind(uint8_t kind);
