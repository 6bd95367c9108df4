// The legacy chart-recorder commands of the command link: the logic traces'
// placement (POSLOG), the trace thickness of every input (EPAI), the
// annotation text and lines (TXTMarq, TEXT, LINE), the panel keys (ENRP,
// ENRM, FREEZe, HARDcopy) through the run keys, and the
// printer commands this instrument accepts without effect, since its chart
// paper output is switched off.
#pragma once

#include "remote/command_handlers.h"

#include <cstdint>

// The chart annotation the legacy commands edit: the current text (50
// characters), its line, and the mode (1 lines, 2 marks, 3 text). Nothing
// prints them while the paper output is off; they are kept for the chart.
constexpr int kAnnotationTextLength = 50;
extern char gAnnotationText[kAnnotationTextLength + 1];
extern uint8_t gAnnotationLine;
extern uint8_t gAnnotationMode;

void SetLogicPositionCommand();
void SetAnnotationTextCommand();
void SetAnnotationLineTextCommand();
void SetAnnotationLinesCommand();
void SetMarkModeCommand();
void PanelPaperRecordCommand();
void PanelMemoryRecordCommand();
void PanelFreezeCommand();
void PanelHardcopyCommand();
void QueryHardcopyCommand();
void QueryHardcopyProgressReply();
void SetAllThicknessCommand();

inline constexpr RemoteBoundNode kAnnotationCommandNodes[] = {
    {kRemoteNodePosLog, {SetLogicPositionCommand, nullptr}},
    {kRemoteNodeEpai, {SetAllThicknessCommand, nullptr}},
    {kRemoteNodeTextMark, {SetAnnotationTextCommand, nullptr}},
    {kRemoteNodeText, {SetAnnotationLineTextCommand, nullptr}},
    {kRemoteNodeLine, {SetAnnotationLinesCommand, nullptr}},
    {kRemoteNodeMark, {SetMarkModeCommand, nullptr}},
    {kRemoteNodePaperRecord, {PanelPaperRecordCommand, nullptr}},
    {kRemoteNodeMemoryRecord, {PanelMemoryRecordCommand, nullptr}},
    {kRemoteNodeFreeze, {PanelFreezeCommand, nullptr}},
    {kRemoteNodeHardcopy, {PanelHardcopyCommand, QueryHardcopyCommand}},
    {kRemoteNodeHardcopyReply, {nullptr, QueryHardcopyProgressReply}},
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
