// The trigger family of the command link: how a recording starts and stops,
// and the edits of one trigger or alarm condition at a time.
#pragma once
#include <atomic>

#include "core/condition_record.h"
#include "remote/command_handlers.h"

// The condition the TRIG commands edit: none until the command link's
// listener opens, then the start condition until a command chooses another.
extern std::atomic<ConditionRecord*> gRemoteCondition;
// Called each time the listener opens.
void PointRemoteConditionAtStart();

void SetLogicPatternCommand();
void SetTriggerChannelCommand();
void SetCombinationCommand();
void SetCombinationDeltaCommand();
void ResetCombinationCommand();
void AddCombinationChannelCommand();
void QueryConditionCommand();
void SetConditionTypeCommand();
void QueryStartCommand();
void SetManualStartCommand();
void SetTriggerStartCommand();
void SetWaitStartCommand();
void QueryWaitStartCommand();
void SetDateStartCommand();
void QueryDateStartCommand();
void SetAutomaticStartCommand();
void QueryStopCommand();
void SetManualStopCommand();
void SetTriggerStopCommand();
void SetWaitStopCommand();
void QueryWaitStopCommand();
void SetDateStopCommand();
void QueryDateStopCommand();
void SetStopLengthCommand();
void QueryStopLengthCommand();
void SetAutomaticStopCommand();

inline constexpr RemoteBoundNode kTriggerCommandNodes[] = {
    {kRemoteNodeTrigLog, {SetLogicPatternCommand, nullptr}},
    {kRemoteNodeTrigChannel, {SetTriggerChannelCommand, nullptr}},
    {kRemoteNodeTrigCom, {SetCombinationCommand, nullptr}},
    {kRemoteNodeTrigComDelta, {SetCombinationDeltaCommand, nullptr}},
    {kRemoteNodeTrigComReset, {ResetCombinationCommand, nullptr}},
    {kRemoteNodeTrigComAdd, {AddCombinationChannelCommand, nullptr}},
    {kRemoteNodeTrig, {nullptr, QueryConditionCommand}},
    {kRemoteNodeTrigType, {SetConditionTypeCommand, nullptr}},
    {kRemoteNodeStart, {nullptr, QueryStartCommand}},
    {kRemoteNodeStartManual, {SetManualStartCommand, nullptr}},
    {kRemoteNodeStartTrig, {SetTriggerStartCommand, nullptr}},
    {kRemoteNodeStartWait, {SetWaitStartCommand, QueryWaitStartCommand}},
    {kRemoteNodeStartDate, {SetDateStartCommand, QueryDateStartCommand}},
    {kRemoteNodeStartAuto, {SetAutomaticStartCommand, nullptr}},
    {kRemoteNodeStop, {nullptr, QueryStopCommand}},
    {kRemoteNodeStopManual, {SetManualStopCommand, nullptr}},
    {kRemoteNodeStopTrig, {SetTriggerStopCommand, nullptr}},
    {kRemoteNodeStopWait, {SetWaitStopCommand, QueryWaitStopCommand}},
    {kRemoteNodeStopDate, {SetDateStopCommand, QueryDateStopCommand}},
    {kRemoteNodeStopLength, {SetStopLengthCommand, QueryStopLengthCommand}},
    {kRemoteNodeStopAuto, {SetAutomaticStopCommand, nullptr}},
};
