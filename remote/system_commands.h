// The system commands of the command link's service family: the serial
// number, the restart without saving (OUTSample), the firmware-update
// status, the unit of remote readings, the status banner's lines and the
// module number (MODULE), and the reset of the counting inputs.
#pragma once

#include <cstdint>

#include "remote/command_handlers.h"

void SetSerialNumberCommand();
void QuerySerialNumberCommand();
void RestartWithoutSavingCommand();
void QueryUpgradeCommand();
void SetReadingUnitCommand();
void QueryReadingUnitCommand();
void SetReadingMemoryCommand();
void QueryReadingMemoryCommand();
void QueryStatusLinesCommand();
void SetModuleNumberCommand();
void ResetCountingInputsCommand();
void QueryRecordingErrorCommand();
void QueryModuleReportCommand();

// The unit of remote readings: 0 physical values, 1 normalised to 0..10000,
// 2 as for the paper.
extern uint8_t gRemoteReadingUnit;

// What OUTSample runs: RebootSystem; a test puts a recorder in its place.
extern void (*gRemoteRestartAction)(int withArgument);

inline constexpr RemoteBoundNode kSystemCommandNodes[] = {
    {kRemoteNodeSerial, {SetSerialNumberCommand, QuerySerialNumberCommand}},
    {kRemoteNodeOutSample, {RestartWithoutSavingCommand, nullptr}},
    // Updates come only through the firmware package: accepted, no effect.
    {kRemoteNodeUpgrade, {nullptr, QueryUpgradeCommand}},
    {kRemoteNodeUpgradeQuery, {nullptr, nullptr}},
    {kRemoteNodeReadingUnit, {SetReadingUnitCommand, QueryReadingUnitCommand}},
    {kRemoteNodeOutMem, {SetReadingMemoryCommand, QueryReadingMemoryCommand}},
    {kRemoteNodeStatus, {nullptr, QueryStatusLinesCommand}},
    {kRemoteNodeStatusReply, {nullptr, nullptr}},
    {kRemoteNodeModule, {SetModuleNumberCommand, nullptr}},
    {kRemoteNodeInitCount, {ResetCountingInputsCommand, nullptr}},
    {kRemoteNodeErrorStatus, {nullptr, QueryRecordingErrorCommand}},
    {kRemoteNodeErrorStatusReply, {nullptr, nullptr}},
    {kRemoteNodeRepModule, {nullptr, QueryModuleReportCommand}},
};
