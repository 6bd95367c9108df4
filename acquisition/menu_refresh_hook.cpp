#include "acquisition/menu_refresh_hook.h"

#include <atomic>

namespace {

// Read by the main loop and the tick, set once by start-up.
std::atomic<MenuRefresh> sRefresh{nullptr};

}  // namespace

void RegisterMenuRefresh(MenuRefresh refresh) { sRefresh.store(refresh, std::memory_order_release); }

void RequestMenuRefresh() {
    const MenuRefresh refresh = sRefresh.load(std::memory_order_acquire);
    if (refresh != nullptr) refresh();
}
