// Chart run control: the print mode of the running paper chart.
//
// Placeholder until chart run control is built: no chart prints.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

// 0 none, 1 graphic chart, 3 numeric printout, 4 and 5 end-of-chart printouts.
inline SharedWord<uint8_t> gChartPrintMode = 0;

// Placeholders until the paper drive and chart run control are built: the
// chart's step counter never advances and a chart run start does nothing.
inline SharedWord<uint32_t> gChartStepCount = 0;
inline void ResetChartLineCounters() { gChartStepCount = 0; }
inline void StartChartRun() {}
