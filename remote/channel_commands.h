// The channel family of the command link: the selection of one channel and
// the commands that read and change that channel's configuration.
#pragma once
#include <atomic>
#include <cstdlib>
#include <cstdint>

#include "remote/command_handlers.h"

// Raised by every change of a channel's configuration except CALDEC; the
// status bar clears it and reloads the open page.
extern std::atomic<uint8_t> gRemoteSettingsChanged;
// RDC ?'s form follows RDUnit's gRemoteReadingUnit (system_commands.h).

// The index of `channel` into a per-channel array of `entries`. Every
// per-channel write of the command link goes through it: a write one entry
// past an array inside the setup record lands in the next field, which the
// address sanitizer cannot see. Debug and fuzz builds stop there.
inline int ChannelEntry(int channel, [[maybe_unused]] int entries) {
#if !defined(NDEBUG) || defined(QES_FUZZ_BUILD)
    if (channel < 0 || channel >= entries) std::abort();
#endif
    return channel;
}
// The selected channel when a per-channel array of `entries` has it; else
// error 3 and -1.
int SelectedChannelIn(int entries);

// For the nodes that print gRemoteReplyText: its one entry in the list.
void SelectReplyText();
void SelectChannelCommand();
void QueryChannelCommand();
void QueryReadingsCommand();
void SetChannelNameCommand();
void QueryChannelNameCommand();
void SetRangeCommand();
void QueryRangeCommand();
void QueryOffAutoCommand();
void SetFilterCommand();
void QueryFilterCommand();
void QueryInputTypeCommand();
void SetVoltageTypeCommand();
void SetShuntTypeCommand();
void QueryShuntTypeCommand();
void SetFrequencyTypeCommand();
void SetPt100TypeCommand();
void QueryProbeTypeCommand();
void SetThermocoupleTypeCommand();
void QueryThermocoupleTypeCommand();
void SetCounterTypeCommand();
void SetPwmTypeCommand();
void SetTemperatureUnitCommand();
void QueryTemperatureUnitCommand();
void SetPt1000TypeCommand();
void SetResistanceTypeCommand();
void SetThresholdCommand();
void QueryThresholdCommand();
void SetScalingLawCommand();
void QueryScalingLawCommand();
void SetCoefficientCommand();
void QueryCoefficientCommand();
void SetUnitTextCommand();
void QueryUnitTextCommand();
void SetFunctionSourcesCommand();
void QueryFunctionSourcesCommand();
void SetCalDecCommand();
void QueryCalDecCommand();
void SetSamplingPeriodCommand();
void QuerySamplingPeriodCommand();

inline constexpr RemoteBoundNode kChannelCommandNodes[] = {
    {kRemoteNodeChannel, {SelectChannelCommand, QueryChannelCommand}},
    {kRemoteNodeChannelReply, {nullptr, SelectReplyText}},
    {kRemoteNodeRdc, {nullptr, QueryReadingsCommand}},
    {kRemoteNodeRdcReply, {nullptr, SelectReplyText}},
    {kRemoteNodeName, {SetChannelNameCommand, QueryChannelNameCommand}},
    {kRemoteNodeRange, {SetRangeCommand, QueryRangeCommand}},
    {kRemoteNodeRangeQuery, {nullptr, SelectReplyText}},
    {kRemoteNodeOffAuto, {nullptr, QueryOffAutoCommand}},
    {kRemoteNodeFilter, {SetFilterCommand, QueryFilterCommand}},
    {kRemoteNodeType, {nullptr, QueryInputTypeCommand}},
    {kRemoteNodeTypeVoltage, {SetVoltageTypeCommand, nullptr}},
    {kRemoteNodeTypeShunt, {SetShuntTypeCommand, QueryShuntTypeCommand}},
    {kRemoteNodeTypeFreq, {SetFrequencyTypeCommand, nullptr}},
    {kRemoteNodeTypePt100, {SetPt100TypeCommand, QueryProbeTypeCommand}},
    {kRemoteNodeTypeThermo, {SetThermocoupleTypeCommand, QueryThermocoupleTypeCommand}},
    {kRemoteNodeTypeGauge, {nullptr, nullptr}},
    {kRemoteNodeTypeCounter, {SetCounterTypeCommand, nullptr}},
    {kRemoteNodeTypePwm, {SetPwmTypeCommand, nullptr}},
    {kRemoteNodeUnit, {SetTemperatureUnitCommand, QueryTemperatureUnitCommand}},
    {kRemoteNodeTypePt1000, {SetPt1000TypeCommand, QueryProbeTypeCommand}},
    {kRemoteNodeTypeResistance, {SetResistanceTypeCommand, nullptr}},
    {kRemoteNodeThreshold, {SetThresholdCommand, QueryThresholdCommand}},
    {kRemoteNodeThresholdQuery, {nullptr, SelectReplyText}},
    {kRemoteNodeFuncMath, {SetScalingLawCommand, QueryScalingLawCommand}},
    {kRemoteNodeCoef, {SetCoefficientCommand, QueryCoefficientCommand}},
    {kRemoteNodeCoefQuery, {nullptr, SelectReplyText}},
    {kRemoteNodeUnitFunction, {SetUnitTextCommand, QueryUnitTextCommand}},
    {kRemoteNodeFuncXy, {SetFunctionSourcesCommand, QueryFunctionSourcesCommand}},
    {kRemoteNodeCalDec, {SetCalDecCommand, QueryCalDecCommand}},
    {kRemoteNodeCalDecQuery, {nullptr, SelectReplyText}},
    {kRemoteNodeChannelSampPeriod, {SetSamplingPeriodCommand, QuerySamplingPeriodCommand}},
};
