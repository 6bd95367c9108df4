// The channels in use (VALid), the memory and file options of the command link's recording family: the
// memory sampling period and block count, re-arm, saving, post-trigger,
// the recording file's name, length and pre-trigger, the annotations of the
// value frame, and the live-value blocks (READMem, READCyclique, RDCBINary).
#pragma once

#include "remote/command_handlers.h"

// Declares the handlers of the recording commands and binds them to command nodes in one constexpr
// table. No handler takes an argument or returns a value, so parameters, results and errors have
// to pass through state shared with the interpreter. The order of the prototypes is free: the
// table alone ties a handler to its node. A new command therefore needs both a prototype here and
// a row below.
void SetFunctionChannelsCommand();
void QueryFunctionChannelsCommand();
void SetChannelInUseCommand();
void QueryChannelsInUseCommand();
void SetMemorySpeedCommand();
void QueryMemorySpeedCommand();
void SetExternalMemoryClockCommand();
void SetMemoryBlocksCommand();
void QueryMemoryBlocksCommand();
void QueryMemoryBlocksReply();
void SetRearmCommand();
void QueryRearmCommand();
void SetRearmCountCommand();
void QueryRearmCountCommand();
void SetSaveCommand();
void QuerySaveCommand();
void SetSaveMemoryCommand();
void QuerySaveMemoryCommand();
void SetPostTriggerCommand();
void QueryPostTriggerCommand();
void SetMemoryContinuationCommand();
void QueryMemoryContinuationCommand();
void SetFileNameCommand();
void QueryFileNameCommand();
void SetFilePrefixCommand();
void SetReplayCommand();
void QueryReplayCommand();
void SetFileLengthCommand();
void QueryFileLengthCommand();
void SetFilePreTriggerCommand();
void QueryFilePreTriggerCommand();
void SetFrameAnnotationCommand();
void QueryFrameAnnotationCommand();
void SetFrameBitmapCommand();
void QueryFrameBitmapCommand();
void SendFramedLiveValues();
void SendRawLiveValues();
void SendRemoteValueFrame();
void SetPlotRecordCommand();
void QueryPlotRecordCommand();
void QueryPlotRecordReply();
void SetKeyboardLockCommand();

// Within a row the first handler serves the set form and the second the query form; nullptr means
// that the form has no handler. READMem and READCyclique deliver their blocks from the query slot,
// while RDCBINary sends its frame from the set slot, so moving a handler to the other slot changes
// the form that triggers it. Rows with two nullptr entries still list their node, without an
// action. The two keyboard nodes share one handler, so a change to it affects both commands. Being
// inline constexpr, the table can be included by several source files without a duplicate
// definition.
inline constexpr RemoteBoundNode kAcquisitionCommandNodes[] = {
    {kRemoteNodeFunction, {SetFunctionChannelsCommand, QueryFunctionChannelsCommand}},
    {kRemoteNodeValid, {SetChannelInUseCommand, QueryChannelsInUseCommand}},
    {kRemoteNodeValidQuery, {nullptr, nullptr}},
    {kRemoteNodeMemSpeed, {SetMemorySpeedCommand, QueryMemorySpeedCommand}},
    {kRemoteNodeMemSpeedExt, {SetExternalMemoryClockCommand, nullptr}},
    {kRemoteNodeMemBloc, {SetMemoryBlocksCommand, QueryMemoryBlocksCommand}},
    {kRemoteNodeMemBlocReply, {nullptr, QueryMemoryBlocksReply}},
    {kRemoteNodeRearm, {SetRearmCommand, QueryRearmCommand}},
    {kRemoteNodeRearmSetup, {SetRearmCountCommand, QueryRearmCountCommand}},
    {kRemoteNodeSave, {SetSaveCommand, QuerySaveCommand}},
    {kRemoteNodeSaveMem, {SetSaveMemoryCommand, QuerySaveMemoryCommand}},
    {kRemoteNodePostTrig, {SetPostTriggerCommand, QueryPostTriggerCommand}},
    {kRemoteNodeMemCont, {SetMemoryContinuationCommand, QueryMemoryContinuationCommand}},
    {kRemoteNodeFileName, {SetFileNameCommand, QueryFileNameCommand}},
    {kRemoteNodeNameFile, {SetFilePrefixCommand, nullptr}},
    {kRemoteNodeOutRec, {SetReplayCommand, QueryReplayCommand}},
    {kRemoteNodeFileLength, {SetFileLengthCommand, QueryFileLengthCommand}},
    {kRemoteNodeFilePreTrig, {SetFilePreTriggerCommand, QueryFilePreTriggerCommand}},
    {kRemoteNodeRdcBinaryType, {SetFrameAnnotationCommand, QueryFrameAnnotationCommand}},
    {kRemoteNodeRdcBinaryBmp, {SetFrameBitmapCommand, QueryFrameBitmapCommand}},
    {kRemoteNodeReadMem, {nullptr, SendFramedLiveValues}},
    {kRemoteNodeReadMemReply, {nullptr, nullptr}},
    {kRemoteNodeReadCyclic, {nullptr, SendRawLiveValues}},
    {kRemoteNodeRdcBinary, {SendRemoteValueFrame, nullptr}},
    {kRemoteNodePlotRec, {SetPlotRecordCommand, QueryPlotRecordCommand}},
    {kRemoteNodePlotRecReply, {nullptr, QueryPlotRecordReply}},
    {kRemoteNodeKeyBlock, {SetKeyboardLockCommand, nullptr}},
    {kRemoteNodeKeyLock, {SetKeyboardLockCommand, nullptr}},
};
