#include "ui/shell/close_hook.h"

#include <atomic>

namespace {

// Read on the user-interface thread, set once by start-up.
std::atomic<InstrumentClose> sClose{nullptr};

}  // namespace

void RegisterInstrumentClose(InstrumentClose close) { sClose.store(close, std::memory_order_release); }

void CloseInstrument() {
    const InstrumentClose close = sClose.load(std::memory_order_acquire);
    if (close != nullptr) close();
}
