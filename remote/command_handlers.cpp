#include "remote/command_handlers.h"

#include <cstdio>

#include "acquisition/module_bus.h"
#include "core/device_files.h"
#include "core/firmware_version.h"
#include "core/instrument_locks.h"
#include "core/setup_validation.h"
#include "remote/acquisition_commands.h"
#include "remote/annotation_commands.h"
#include "remote/channel_commands.h"
#include "remote/display_commands.h"
#include "remote/recording_commands.h"
#include "remote/remote_interpreter.h"
#include "remote/remote_replies.h"
#include "remote/remote_status.h"
#include "remote/service_commands.h"
#include "remote/setup_commands.h"
#include "remote/setup_transfer.h"
#include "remote/stored_run_commands.h"
#include "remote/system_commands.h"
#include "remote/trigger_commands.h"
#include "remote/view_commands.h"

namespace {

constexpr uint8_t kWidthErrorCode = 2;
constexpr uint8_t kWidthOneDigit = 1;
constexpr uint8_t kWidthEventRegister = 5;
constexpr uint8_t kWidthNothing = 0;
// A real printed without decimals, 5 wide.
constexpr uint8_t kFormatParallelPoll = 0x85;

// Each "*X?" answers through the "*X" node just before it.
void ReplyThroughPreviousNode() {
    gReplyNodes[0] = static_cast<uint8_t>(gRemoteNodeIndex - 1);
    gReplyNodeCount = 1;
}

// The maker and the model as the banner names them, then the firmware
// version and the serial number.
void QueryIdentification() {
    char version[kFirmwareVersionSize];
    FormatFirmwareVersion(version);
    snprintf(gRemoteReplyText, kRemoteReplyTextSize, "%s %s version:%s (N:%05u)", "VESKOR",
             gTenChannelVariant != 0 ? "QES560" : "QES580", version,
             static_cast<unsigned>(gAppConfig.serialNumber));
    gRemoteIntParams[0] = 0;
}

// "on" while byte 4 of the application configuration is 0, as the
// command has always answered.
void QueryOptions() {
    snprintf(gRemoteReplyText, kRemoteReplyTextSize, "Channel:%d,bat:%s", gInstalledChannels,
             gAppConfig.batteryFitted == 0 ? "on" : "off");
    gRemoteIntParams[0] = 0;
}

void SetIntegerReply(int32_t value, uint8_t width) {
    gRemoteIntParams[0] = value;
    gReplyIntWidth = width;
}

void ResetSetup() { ResetSetupToDefaults(); }
void QueryStatusByte() { gRemoteIntParams[0] = ReadRemoteStatus().statusByte; }
void SetServiceRequestMask() { SetServiceRequestEnable(static_cast<uint8_t>(gRemoteIntParams[0])); }
void QueryServiceRequestMask() { gRemoteIntParams[0] = ReadRemoteStatus().serviceRequestEnable; }
void QueryEventStatus() { gRemoteIntParams[0] = TakeEventStatus(); }
void SetEventMask() { SetEventStatusEnable(static_cast<uint8_t>(gRemoteIntParams[0])); }
void QueryEventMask() { gRemoteIntParams[0] = ReadRemoteStatus().eventStatusEnable; }
void SetParallelPollValue() { SetParallelPoll(gRemoteRealParams[0]); }
void QueryParallelPollValue() {
    gRemoteRealParams[0] = ReadRemoteStatus().parallelPoll;
    gReplyIntWidth = kFormatParallelPoll;
}
void QueryAlwaysZero() { SetIntegerReply(0, kWidthOneDigit); }
void QueryOperationComplete() { gReplyIntWidth = kWidthNothing; }
void AcceptOperationComplete() {}
void ClearStatus() { ClearRemoteStatus(); }
void SetInstrumentMask() { SetInstrumentEventEnable(static_cast<uint32_t>(gRemoteIntParams[0])); }
void QueryInstrumentMask() {
    SetIntegerReply(static_cast<int32_t>(ReadRemoteStatus().instrumentEventEnable), kWidthEventRegister);
}
void QueryInstrumentEvents() { SetIntegerReply(static_cast<int32_t>(TakeInstrumentEvents()), kWidthEventRegister); }
void QueryLastError() { SetIntegerReply(gRemoteLastError, kWidthErrorCode); }

constexpr RemoteBoundNode kBoundNodes[] = {
    {kRemoteNodeEmpty, {nullptr, nullptr}},
    {kRemoteNodeMode, {SetAcquisitionModeCommand, QueryAcquisitionModeCommand}},
    {kRemoteNodeRecord, {SetRecordCommand, QueryRecordCommand}},
    {kRemoteNodeRecordQuery, {nullptr, nullptr}},
    {kRemoteNodeWrite, {WriteMarkerCommand, nullptr}},
    {kRemoteNodeSendSetup, {BeginSetupUpload, nullptr}},
    {kRemoteNodeReadSetup, {nullptr, SendSetupBlock}},
    {kRemoteNodeReadSetupReply, {nullptr, nullptr}},
    {kRemoteNodeError, {nullptr, QueryLastError}},
    {kRemoteNodeSrqEnable, {SetInstrumentMask, QueryInstrumentMask}},
    {kRemoteNodeSrqType, {nullptr, QueryInstrumentEvents}},
    {kRemoteNodeIdn, {nullptr, QueryIdentification}},
    {kRemoteNodeIdnQuery, {nullptr, ReplyThroughPreviousNode}},
    {kRemoteNodeOpt, {nullptr, QueryOptions}},
    {kRemoteNodeOptQuery, {nullptr, ReplyThroughPreviousNode}},
    {kRemoteNodeLoc, {ReturnToLocal, nullptr}},
    {kRemoteNodeRst, {ResetSetup, nullptr}},
    {kRemoteNodeStb, {nullptr, QueryStatusByte}},
    {kRemoteNodeStbQuery, {nullptr, ReplyThroughPreviousNode}},
    {kRemoteNodeSre, {SetServiceRequestMask, QueryServiceRequestMask}},
    {kRemoteNodeSreQuery, {nullptr, ReplyThroughPreviousNode}},
    {kRemoteNodeEsr, {nullptr, QueryEventStatus}},
    {kRemoteNodeEsrQuery, {nullptr, ReplyThroughPreviousNode}},
    {kRemoteNodeEse, {SetEventMask, QueryEventMask}},
    {kRemoteNodeEseQuery, {nullptr, ReplyThroughPreviousNode}},
    {kRemoteNodePre, {SetParallelPollValue, QueryParallelPollValue}},
    {kRemoteNodePreQuery, {nullptr, ReplyThroughPreviousNode}},
    {kRemoteNodeIst, {nullptr, QueryAlwaysZero}},
    {kRemoteNodeIstQuery, {nullptr, ReplyThroughPreviousNode}},
    {kRemoteNodeTst, {nullptr, QueryAlwaysZero}},
    {kRemoteNodeTstQuery, {nullptr, ReplyThroughPreviousNode}},
    {kRemoteNodeOpc, {AcceptOperationComplete, QueryOperationComplete}},
    {kRemoteNodeOpcQuery, {nullptr, ReplyThroughPreviousNode}},
    {kRemoteNodeCls, {ClearStatus, nullptr}},
    {kRemoteNodeTrg, {nullptr, nullptr}},
    {kRemoteNodeWai, {nullptr, nullptr}},
    {kRemoteNodeRem, {EnterRemoteMode, nullptr}},
    {kRemoteNodePage, {SetPageCommand, QueryPageCommand}},
    {kRemoteNodeOutBloc, {SetReviewBlockCommand, QueryReviewBlockCommand}},
    {kRemoteNodeReadCurrent, {nullptr, SendCurrentDescriptor}},
    {kRemoteNodeReadCurrentReply, {nullptr, nullptr}},
    {kRemoteNodeReadPacket, {nullptr, SendStoredRunPacket}},
    {kRemoteNodeReadPacketReply, {nullptr, nullptr}},
    {kRemoteNodeDefPacket, {SetPacketCommand, nullptr}},
};

constexpr std::array<RemoteNodeHandlers, kRemoteNodeCount> BindHandlers() {
    std::array<RemoteNodeHandlers, kRemoteNodeCount> table{};
    for (RemoteNodeHandlers& row : table) row = {RemoteContextError, RemoteContextError};
    for (const RemoteBoundNode& bound : kBoundNodes) table[bound.node] = bound.handlers;
    for (const RemoteBoundNode& bound : kServiceCommandNodes) table[bound.node] = bound.handlers;
    for (const RemoteBoundNode& bound : kSetupCommandNodes) table[bound.node] = bound.handlers;
    for (const RemoteBoundNode& bound : kChannelCommandNodes) table[bound.node] = bound.handlers;
    for (const RemoteBoundNode& bound : kTriggerCommandNodes) table[bound.node] = bound.handlers;
    for (const RemoteBoundNode& bound : kAcquisitionCommandNodes) table[bound.node] = bound.handlers;
    for (const RemoteBoundNode& bound : kDisplayCommandNodes) table[bound.node] = bound.handlers;
    for (const RemoteBoundNode& bound : kSystemCommandNodes) table[bound.node] = bound.handlers;
    for (const RemoteBoundNode& bound : kAnnotationCommandNodes) table[bound.node] = bound.handlers;
    for (const RemoteBoundNode& bound : kViewCommandNodes) table[bound.node] = bound.handlers;
    return table;
}

}  // namespace

void RemoteContextError() { SetRemoteError(kRemoteErrorContext); }

const std::array<RemoteNodeHandlers, kRemoteNodeCount> gRemoteNodeHandlers = BindHandlers();
