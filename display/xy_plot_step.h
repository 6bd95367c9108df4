// The XY plotting step, on its own for the stored-run plot of the block
// review, which must not see the rest of the trace-view support.
#pragma once

// Plots the review frame's recorded channels of the current display page
// against the X channel, as points or as lines from the previous points.
void PlotXyPoints();
// Forgets the previous points, so that the next point starts a new line.
void ResetXyPoints();
