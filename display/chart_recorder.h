// The chart recorder: the printout of a stored trace on the paper chart,
// stepped once per main-loop pass, and the speed index of a chart that also
// acquires. This instrument has no paper output, so a start request only
// resets the recorder and its neighbours: no printout ever runs.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

constexpr uint8_t kChartIdle = 0;
constexpr uint8_t kChartStartRequested = 1;
constexpr uint8_t kChartPrinting = 2;
constexpr uint8_t kChartStopRequested = 3;

// 0 idle, 1 start requested, 2 running, 3 stop requested.
extern SharedWord<uint8_t> gChartState;
// Length of the printout in print lines.
extern SharedWord<uint16_t> gChartPaperLength;
// The speed index chosen for a running chart (12, 13 or 14).
extern SharedWord<uint8_t> gChartSpeedIndex;
// Progress of the printout in percent.
extern SharedWord<uint8_t> gChartProgress;

// The size of an XY diagram printout in print lines, and its offset.
extern SharedWord<uint16_t> gChartXyDiagramLines;
extern SharedWord<uint16_t> gChartXyDiagramOffset;

// A start while the recorder is idle: 2400 print lines; otherwise ignored.
void RequestChartStart();
// The start of a printout: the user's stop request and the row count of
// the end-of-chart labels cleared, then a start requested.
void StartChartRecording();
void StepChartRecorder();
uint8_t ChooseChartSpeedIndex();
// The paper-length stop off and an XY diagram of 800 lines, no offset.
void ResetPaperLength();
