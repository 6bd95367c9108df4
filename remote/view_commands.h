// The view commands of the command link: the display kind and its pages
// (SCREen and its forms), the direct plot kind, a channel in or out of use,
// the diagram lengths, the colours of a channel and of the logic traces, and
// the measurement read-out rows.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"
#include "remote/command_handlers.h"

// The full-screen view SCREen:FT asks of the F(t) page; the page's own
// full-screen state is the page's and is not kept here.
extern SharedWord<uint8_t> gRemoteFullScreen;

// Leaves the review of stored records for the live view.
void LeaveFilePlayback();

void SetScreenCommand();
void QueryScreenCommand();
void SetScreenFtCommand();
void QueryScreenFtCommand();
void SetScreenXyCommand();
void SetScreenTimeBaseCommand();
void QueryScreenTimeBaseCommand();
void SetScreenRunCommand();
void QueryScreenRunCommand();
void SetDirectPlotCommand();
void QueryDirectPlotCommand();
void SetChannelOnOffCommand();
void QueryChannelOnOffCommand();
void SetGridLengthCommand();
void QueryGridLengthCommand();
void SetColourCommand();
void QueryColourCommand();
void SetLogicDefinitionCommand();
void QueryLogicDefinitionCommand();
void SetReadoutCountCommand();
void SendReadoutValues();
// The value of a read-out row's text as MATH ? sends it: the number before
// the channel's unit, 0x7FFFFFFF (as the float's bits) for a bound or no
// value.
float ReadoutTextValue(const char* text, int channel);

inline constexpr RemoteBoundNode kViewCommandNodes[] = {
    {kRemoteNodeScreen, {SetScreenCommand, QueryScreenCommand}},
    {kRemoteNodeScreenFt, {SetScreenFtCommand, QueryScreenFtCommand}},
    {kRemoteNodeScreenXy, {SetScreenXyCommand, nullptr}},
    {kRemoteNodeScreenTimeBase, {SetScreenTimeBaseCommand, QueryScreenTimeBaseCommand}},
    {kRemoteNodeScreenRun, {SetScreenRunCommand, QueryScreenRunCommand}},
    {kRemoteNodeDirectPlot, {SetDirectPlotCommand, QueryDirectPlotCommand}},
    {kRemoteNodePapMode, {SetDirectPlotCommand, QueryDirectPlotCommand}},
    {kRemoteNodeOnOff, {SetChannelOnOffCommand, QueryChannelOnOffCommand}},
    {kRemoteNodeGridLength, {SetGridLengthCommand, QueryGridLengthCommand}},
    {kRemoteNodeGridLengthQuery, {nullptr, nullptr}},
    {kRemoteNodeColor, {SetColourCommand, QueryColourCommand}},
    {kRemoteNodeDefLog, {SetLogicDefinitionCommand, QueryLogicDefinitionCommand}},
    {kRemoteNodeMath, {SetReadoutCountCommand, SendReadoutValues}},
};
