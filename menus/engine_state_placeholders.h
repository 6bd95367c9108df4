// PLACEHOLDERS: globals of the acquisition engine that the channel texts
// read, defined here only until their owners define them.
// Remove each line (and its definition) when its owner's header declares it.
#pragma once
#include <cstdint>

#include "acquisition/frame_records.h"

// 1 while the views show the running or last acquisition, 0 while they show
// stored data; owner: the acquisition engine.
extern uint8_t gShowingLiveData;
