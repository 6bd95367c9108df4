#include "acquisition/acq_memory.h"

#include <cstdlib>

#include "core/system_utils.h"

// Placeholder until the memory window is built: the blocks exist, nothing
// reads them yet.
uint16_t* gAcqStatusRecord = nullptr;
AcqMemoryWindow* gAcqMemoryWindow = nullptr;
uint32_t gAcqMemoryWords = 0;

void AllocateAcqStatusRecord() {
    FreeAndClear(&gAcqStatusRecord);
    gAcqStatusRecord = static_cast<uint16_t*>(std::calloc(kAcqStatusRecordWords, sizeof(uint16_t)));
}

void AllocateAcqMemoryWindow() {
    FreeAndClear(&gAcqMemoryWindow);
    gAcqMemoryWindow = static_cast<AcqMemoryWindow*>(std::calloc(1, sizeof(AcqMemoryWindow)));
}
