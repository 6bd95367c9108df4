/*
 * Defines the handlers of the '*' commands and the status registers, and joins the node lists of
 * the command families into one table indexed by node. Handlers take no parameters: a set handler
 * here finds its argument in gRemoteIntParams or gRemoteRealParams, and a query handler leaves its
 * value in the same slots, with gReplyIntWidth for the format and gReplyNodes for the nodes to
 * print. The table is filled by constexpr code, so a node that no list names stops the build
 * instead of going unnoticed at run time.
 */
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
#include "core/remote_status.h"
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
    // Rests on the table order: *IDN? is node 143, so the reply goes through node 142, *IDN. A
    // node inserted between the two would be printed instead. The narrowing loses nothing, since
    // the highest index is 211.
    gReplyNodes[0] = static_cast<uint8_t>(gRemoteNodeIndex - 1);
    gReplyNodeCount = 1;
}

// The maker and the model as the banner names them, then the firmware
// version and the serial number.
void QueryIdentification() {
    char version[kFirmwareVersionSize];
    FormatFirmwareVersion(version);
    // snprintf cuts the text at the buffer size and still terminates it. %05u pads the serial
    // number with zeros: 42 becomes N:00042.
    snprintf(gRemoteReplyText, kRemoteReplyTextSize, "%s %s version:%s (N:%05u)", "VESKOR",
             gTenChannelVariant != 0 ? "QES560" : "QES580", version,
             static_cast<unsigned>(gAppConfig.serialNumber));
    // The text list holds one entry and then its end mark, so a value left here by an earlier
    // command would pick something other than the text.
    gRemoteIntParams[0] = 0;
}

// "on" while byte 4 of the application configuration is 0, as the
// command has always answered.
void QueryOptions() {
    snprintf(gRemoteReplyText, kRemoteReplyTextSize, "Channel:%d,bat:%s", gInstalledChannels,
             gAppConfig.batteryFitted == 0 ? "on" : "off");
    gRemoteIntParams[0] = 0;
}

// The reply value takes the slot that also carries a set command's first integer, so whatever
// stood there is overwritten.
void SetIntegerReply(int32_t value, uint8_t width) {
    gRemoteIntParams[0] = value;
    gReplyIntWidth = width;
}

void ResetSetup() { ResetSetupToDefaults(); }
void QueryStatusByte() { gRemoteIntParams[0] = ReadRemoteStatus().statusByte; }
// The cast drops no bits: the *SRE descriptor limits the argument to 0 to 255. *ESE shares that
// descriptor, and SetEventMask relies on it in the same way.
void SetServiceRequestMask() { SetServiceRequestEnable(static_cast<uint8_t>(gRemoteIntParams[0])); }
void QueryServiceRequestMask() { gRemoteIntParams[0] = ReadRemoteStatus().serviceRequestEnable; }
void QueryEventStatus() { gRemoteIntParams[0] = TakeEventStatus(); }
void SetEventMask() { SetEventStatusEnable(static_cast<uint8_t>(gRemoteIntParams[0])); }
void QueryEventMask() { gRemoteIntParams[0] = ReadRemoteStatus().eventStatusEnable; }
void SetParallelPollValue() { SetParallelPoll(gRemoteRealParams[0]); }
// The value is a real and goes back through the real slot, yet its print format still travels in
// gReplyIntWidth, which serves both kinds of number.
void QueryParallelPollValue() {
    gRemoteRealParams[0] = ReadRemoteStatus().parallelPoll;
    gReplyIntWidth = kFormatParallelPoll;
}
void QueryAlwaysZero() { SetIntegerReply(0, kWidthOneDigit); }
void QueryOperationComplete() { gReplyIntWidth = kWidthNothing; }
void AcceptOperationComplete() {}
void ClearStatus() { ClearRemoteStatus(); }
// The descriptor admits 0 to 511, so the argument is not negative when it is turned into an
// unsigned mask.
void SetInstrumentMask() { SetInstrumentEventEnable(static_cast<uint32_t>(gRemoteIntParams[0])); }
void QueryInstrumentMask() {
    SetIntegerReply(static_cast<int32_t>(ReadRemoteStatus().instrumentEventEnable), kWidthEventRegister);
}
void QueryInstrumentEvents() { SetIntegerReply(static_cast<int32_t>(TakeInstrumentEvents()), kWidthEventRegister); }
void QueryLastError() { SetIntegerReply(gRemoteLastError, kWidthErrorCode); }

// Each pair is the set handler, then the query handler; nullptr marks a direction without one.
// Nodes with neither are listed too, because being listed is what sets their bound flag. The order
// of the rows is free, since Bind files each one by its node index.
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

// Nothing ever runs here: the node search takes the first node of a path,
// so 41, 199 and 210 lose to the COEFf, READCyclique and TEXT nodes before
// them, and it never looks at 211; 116 and 141 have no path and no reply
// list names them.
constexpr RemoteBoundNode kUnreachableNodes[] = {
    {kRemoteNodeCoefRepeat, {nullptr, nullptr}},   {kRemoteNodeTraceDump, {nullptr, nullptr}},
    {kRemoteNodeMathDefReply, {nullptr, nullptr}}, {kRemoteNodeReadCyclicRepeat, {nullptr, nullptr}},
    {kRemoteNodeTextRepeat, {nullptr, nullptr}},   {kRemoteNodeTextRepeatLast, {nullptr, nullptr}},
};

// The flags are kept apart from the handlers because a pair of null pointers is a valid binding
// and cannot show that a node was forgotten.
struct BoundTable {
    std::array<RemoteNodeHandlers, kRemoteNodeCount> handlers{};
    std::array<bool, kRemoteNodeCount> bound{};
};

// N is deduced, so lists of different lengths go through the same code. During constant evaluation
// an index outside the arrays is a compile error, not a stray write.
template <size_t N>
constexpr void Bind(BoundTable* table, const RemoteBoundNode (&nodes)[N]) {
    for (const RemoteBoundNode& node : nodes) {
        table->handlers[node.node] = node.handlers;
        table->bound[node.node] = true;
    }
}

// The order of the calls matters only for a node that stands in two lists: the later binding
// replaces the earlier one without a message.
constexpr BoundTable BindHandlers() {
    BoundTable table;
    Bind(&table, kBoundNodes);
    Bind(&table, kServiceCommandNodes);
    Bind(&table, kSetupCommandNodes);
    Bind(&table, kChannelCommandNodes);
    Bind(&table, kTriggerCommandNodes);
    Bind(&table, kAcquisitionCommandNodes);
    Bind(&table, kDisplayCommandNodes);
    Bind(&table, kSystemCommandNodes);
    Bind(&table, kAnnotationCommandNodes);
    Bind(&table, kViewCommandNodes);
    Bind(&table, kUnreachableNodes);
    return table;
}

// Proves that each node is listed at least once; it does not detect a node listed twice.
constexpr bool EveryNodeBound() {
    const BoundTable table = BindHandlers();
    for (bool bound : table.bound)
        if (!bound) return false;
    return true;
}

// A node no family lists would do nothing when reached and look accepted.
static_assert(EveryNodeBound(), "every command node is bound by a command family or listed as unreachable");

}  // namespace

// The flags are dropped here and only the handlers are kept. The initializer is a constant
// expression, so the table is ready before any dynamic initializer runs. The extern declaration in
// the header gives this const array external linkage.
const std::array<RemoteNodeHandlers, kRemoteNodeCount> gRemoteNodeHandlers = BindHandlers().handlers;
