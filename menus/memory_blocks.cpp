#include "menus/memory_blocks.h"

#include "acquisition/memory_blocks.h"
#include "acquisition/review_flags.h"
#include "acquisition/run_programming.h"
#include "menus/channel_actions.h"

void ResetMemoryBlocksIfIdle() {
    if (RejectIfRunningPopup() != 0) return;
    ResetMemoryBlocks();
}

// Nothing keeps a buffered block of words for the acquisition memory in this
// system, so there is none to write back after the reset.
void ResetMemoryBlocks() {
    gBlockTable.Mark = 0;
    gStoredAcquisitionMark = 0;
    gBlockTable.RunBlock = 0;
    gBlockCountCode = 0;
}
