// A hook header: the calls the acquisition makes up into the tick, declared
// here, below the tick, and defined by it (runtime/hardware_tick.cpp). Each
// frame the sample FIFO hands over runs the tick's per-frame chain, and a
// run or a review with work for the main loop asks for its next pass at once.
#pragma once

void OnAcquisitionFrame();
void RequestMainLoopPass();
