#include "acquisition/tick_hook.h"

#include <atomic>

namespace {

// Read by the FIFO's thread and the worker threads, set once by start-up.
std::atomic<TickHandler> sFrameChain{nullptr};
std::atomic<TickHandler> sMainLoopPass{nullptr};

void Call(const std::atomic<TickHandler>& handler) {
    const TickHandler call = handler.load(std::memory_order_acquire);
    if (call != nullptr) call();
}

}  // namespace

void RegisterTickHooks(TickHandler frameChain, TickHandler mainLoopPass) {
    sFrameChain.store(frameChain, std::memory_order_release);
    sMainLoopPass.store(mainLoopPass, std::memory_order_release);
}

void OnAcquisitionFrame() { Call(sFrameChain); }

void RequestMainLoopPass() { Call(sMainLoopPass); }
