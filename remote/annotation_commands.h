// The legacy chart-recorder commands of the command link: the logic traces'
// placement (POSLOG), the trace thickness of every input (EPAI), and the
// printer commands this instrument accepts without effect, since its chart
// paper output is switched off.
#pragma once

#include "remote/command_handlers.h"

void SetLogicPositionCommand();
void SetAllThicknessCommand();

inline constexpr RemoteBoundNode kAnnotationCommandNodes[] = {
    {kRemoteNodePosLog, {SetLogicPositionCommand, nullptr}},
    {kRemoteNodeEpai, {SetAllThicknessCommand, nullptr}},
    {kRemoteNodeNomLog, {nullptr, nullptr}},
    {kRemoteNodeParm, {nullptr, nullptr}},
    {kRemoteNodePcou, {nullptr, nullptr}},
    {kRemoteNodePtex, {nullptr, nullptr}},
    {kRemoteNodePlar, {nullptr, nullptr}},
    {kRemoteNodeTx, {nullptr, nullptr}},
    {kRemoteNodeCo, {nullptr, nullptr}},
    {kRemoteNodeWs, {nullptr, nullptr}},
    {kRemoteNodeAr, {nullptr, nullptr}},
};
