// A hook header: the calls the acquisition makes up into the tick. The tick
// registers its handlers at start-up (RegisterTickHandlers), before any
// thread that frames or wakes runs; until then, and after a registration of
// nullptr, a call does nothing: no frame chain runs and no pass is asked for.
// Each frame the sample FIFO hands over runs the tick's per-frame chain, and
// a run or a review with work for the main loop asks for its next pass at
// once.
#pragma once

using TickHandler = void (*)();

// Any thread may call these.
void RegisterTickHooks(TickHandler frameChain, TickHandler mainLoopPass);
void OnAcquisitionFrame();
void RequestMainLoopPass();
