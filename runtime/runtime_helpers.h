// Small helpers of the runtime that the pages and the core share.
#pragma once
#include <cstdint>

// Stores a 32-bit word (a setting, often a float's bits) that other threads
// read, under gDataMutex (waiting at most 5000 ms). A null target stores
// nothing; the lock is still taken and given back.
void SetSharedWord(void* target, uint32_t value);
// The same for a float, stored as its bits.
void SetSharedFloat(float* target, float value);
