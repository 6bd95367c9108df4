// The system commands of the command link's service family: the serial
// number, the restart without saving (OUTSample) and the firmware-update
// status.
#pragma once

#include "remote/command_handlers.h"

void SetSerialNumberCommand();
void QuerySerialNumberCommand();
void RestartWithoutSavingCommand();
void QueryUpgradeCommand();

// What OUTSample runs: RebootSystem; a test puts a recorder in its place.
extern void (*gRemoteRestartAction)(int withArgument);

inline constexpr RemoteBoundNode kSystemCommandNodes[] = {
    {kRemoteNodeSerial, {SetSerialNumberCommand, QuerySerialNumberCommand}},
    {kRemoteNodeOutSample, {RestartWithoutSavingCommand, nullptr}},
    // Updates come only through the firmware package: accepted, no effect.
    {kRemoteNodeUpgrade, {nullptr, QueryUpgradeCommand}},
    {kRemoteNodeUpgradeQuery, {nullptr, nullptr}},
};
