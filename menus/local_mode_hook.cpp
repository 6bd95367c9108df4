#include "menus/local_mode_hook.h"

#include <atomic>

namespace {

// Read on the user-interface thread and the main loop, set once by start-up.
std::atomic<LocalModeReturn> sGiveBack{nullptr};

}  // namespace

void RegisterLocalModeReturn(LocalModeReturn giveBack) { sGiveBack.store(giveBack, std::memory_order_release); }

void ReturnLinkToLocal() {
    const LocalModeReturn giveBack = sGiveBack.load(std::memory_order_acquire);
    if (giveBack != nullptr) giveBack();
}
