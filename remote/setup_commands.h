// The handlers of the alarm, configuration-file, bench, base-speed,
// logic-trace, date and time and setup-printout commands.
#pragma once
#include <cstdint>

#include "remote/command_handlers.h"

// The alarm output (0 to 3, A to D) ALArm chose; 0 at start-up.
extern uint8_t gRemoteSelectedAlarm;

void SelectAlarmCommand();
void QueryAlarmCommand();
void SetAlarmKindCommand();
void PrintSetupCommand();

void StoreSetupCommand();
void RecallSetupCommand();
void SetBenchCommand();
void QueryBaseSpeedCommand();
void SetBaseSpeedCommand();
void QueryBaseSpeedValueCommand();
void SetNoBaseSpeedCommand();
void SetLogicPlacementCommand();
void SetDateCommand();
void QueryDateCommand();
void SetTimeOfDayCommand();
void QueryTimeOfDayCommand();

inline constexpr RemoteBoundNode kSetupCommandNodes[] = {
    {kRemoteNodeAlarm, {SelectAlarmCommand, QueryAlarmCommand}},
    {kRemoteNodeAlarmDef, {SetAlarmKindCommand, nullptr}},
    {kRemoteNodeAlarmDefQuery, {nullptr, nullptr}},
    {kRemoteNodeCaption, {PrintSetupCommand, nullptr}},
    // Picture and environment printouts of the old chart printer: accepted,
    // no effect.
    {kRemoteNodePrintPict, {nullptr, nullptr}},
    {kRemoteNodePrintBmp, {nullptr, nullptr}},
    {kRemoteNodeEnvSetup, {nullptr, nullptr}},
    {kRemoteNodeStore, {StoreSetupCommand, nullptr}},
    {kRemoteNodeRecall, {RecallSetupCommand, nullptr}},
    {kRemoteNodeBench, {SetBenchCommand, nullptr}},
    {kRemoteNodeBaseSpeed, {nullptr, QueryBaseSpeedCommand}},
    {kRemoteNodeBaseSpeedSpeed, {SetBaseSpeedCommand, QueryBaseSpeedValueCommand}},
    {kRemoteNodeBaseSpeedNone, {SetNoBaseSpeedCommand, nullptr}},
    {kRemoteNodePtor, {SetLogicPlacementCommand, nullptr}},
    {kRemoteNodeDate, {SetDateCommand, QueryDateCommand}},
    {kRemoteNodeHours, {SetTimeOfDayCommand, QueryTimeOfDayCommand}},
};
