// The band of a drawn channel on the pages other than the chart pages.
//
// Stand-in until those pages are built: every rank has the whole analog
// area of the trace view.
#pragma once

#include "ui/chart/chart_bands.h"

TraceBand GetRankBand(int rank);
