// PLACEHOLDERS: globals of the acquisition engine that the channel texts
// read, defined here only until their owners define them.
// Remove each line (and its definition) when its owner's header declares it.
#pragma once
#include <cstdint>

// Latest converted raw code of every channel 0..244 (0 and 65535 out of
// range); owner: the acquisition engine's slow pass.
extern uint16_t gConvertedFrame[245];
// 1 while the views show the running or last acquisition, 0 while they show
// stored data; owner: the acquisition engine.
extern uint8_t gShowingLiveData;
