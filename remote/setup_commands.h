// The handlers of the configuration-file, bench, base-speed, logic-trace,
// date and time commands.
#pragma once

#include "remote/command_handlers.h"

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
