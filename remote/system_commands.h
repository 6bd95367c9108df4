// The system commands of the command link's service family: the serial
// number, the restart without saving (OUTSample), the firmware-update
// status, the unit of remote readings, the status banner's lines and the
// module number (MODULE), and the reset of the counting inputs.
#pragma once

#include <cstdint>

#include "platform/os/os_shared_word.h"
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

// The recording status of the last recording refused for a full medium or
// ended by its medium, 0 when none is to be reported; a successful start
// clears it. ERSTAtus tells its text once.
extern SharedWord<uint8_t> gRecordingErrorReport;

// A run its medium ended (write-protected, failing, full, pulled): the
// status for ERSTAtus and the instrument event kRunEndedByMediumEvent, so
// that a client on the link tells it from an end it asked for.
void ReportRunEndedByMedium(uint8_t status);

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
