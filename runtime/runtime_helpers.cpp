#include "runtime/runtime_helpers.h"

#include <cstring>

#include "platform/os/os_sync.h"
#include "runtime/program_entry.h"

void SetSharedWord(void* target, uint32_t value) {
    // A wait that runs out still stores, as the instrument does; only a lock
    // that was taken is given back.
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    if (target != nullptr) std::memcpy(target, &value, sizeof(value));
}

void SetSharedFloat(float* target, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    SetSharedWord(target, bits);
}
