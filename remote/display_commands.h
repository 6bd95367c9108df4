// The chart layout commands of the command link's display family: the
// diagrams and graticule (GRID, GRATicule), the logic traces' placement,
// a channel's diagram and thickness, the XY size, the chart's title, date
// and boundary options and the read-out rows' definitions.
#pragma once

#include "remote/command_handlers.h"

void SetGridCommand();
void QueryGridCommand();
void SetGridLogicCommand();
void QueryGridLogicCommand();
void SetGridChannelCommand();
void QueryGridChannelCommand();
void SetGridXySizeCommand();
void QueryGridXySizeCommand();
void SetGraticuleCommand();
void QueryGraticuleCommand();
void SetChartTitleCommand();
void QueryChartTitleCommand();
void SetChartDateCommand();
void QueryChartDateCommand();
void SetChartBoundaryCommand();
void QueryChartBoundaryCommand();
void SetReadoutDefinitionCommand();
void SetTextSpeedCommand();
void QueryTextSpeedCommand();
void SetExternalTextSpeedCommand();
void SetExternalSpeedValueCommand();

// The trace is redrawn only while it is on screen.
void RedrawTraceIfShown();

// The external chart speed as last set, in mm/s.
extern float gExternalSpeed;

inline constexpr RemoteBoundNode kDisplayCommandNodes[] = {
    {kRemoteNodeGrid, {SetGridCommand, QueryGridCommand}},
    {kRemoteNodeGridLog, {SetGridLogicCommand, QueryGridLogicCommand}},
    {kRemoteNodeGridChannel, {SetGridChannelCommand, QueryGridChannelCommand}},
    {kRemoteNodeGridXy, {SetGridXySizeCommand, QueryGridXySizeCommand}},
    // Line definitions of the old chart printer: accepted, no effect.
    {kRemoteNodeGridLine, {nullptr, nullptr}},
    {kRemoteNodeGraticule, {SetGraticuleCommand, QueryGraticuleCommand}},
    {kRemoteNodeChartTitle, {SetChartTitleCommand, QueryChartTitleCommand}},
    {kRemoteNodeChartDate, {SetChartDateCommand, QueryChartDateCommand}},
    {kRemoteNodeChartBoundary, {SetChartBoundaryCommand, QueryChartBoundaryCommand}},
    {kRemoteNodeMathDef, {SetReadoutDefinitionCommand, nullptr}},
    {kRemoteNodeTextSpeed, {SetTextSpeedCommand, QueryTextSpeedCommand}},
    {kRemoteNodeTextSpeedExt, {SetExternalTextSpeedCommand, nullptr}},
    {kRemoteNodeSpeedExt, {SetExternalTextSpeedCommand, nullptr}},
    {kRemoteNodeSpeedLogExt, {SetExternalSpeedValueCommand, nullptr}},
};
