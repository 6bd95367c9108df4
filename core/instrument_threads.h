// Every thread of the instrument is created suspended, given its priority
// number and then resumed.
#pragma once
#include <cstdint>

struct OsThread;

OsThread* StartInstrumentThread(const char* name, uint32_t (*proc)(void*), int priority);
