#include "core/recolour_hook.h"

#include <atomic>

namespace {

// Read by every thread that changes a setup, set once by start-up.
std::atomic<BrushRecolour> sRecolour{nullptr};

}  // namespace

void RegisterBrushRecolour(BrushRecolour recolour) { sRecolour.store(recolour, std::memory_order_release); }

void RecolourSharedBrushes() {
    const BrushRecolour recolour = sRecolour.load(std::memory_order_acquire);
    if (recolour != nullptr) recolour();
}
