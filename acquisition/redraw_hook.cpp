#include "acquisition/redraw_hook.h"

#include <atomic>

namespace {

// Read by every thread that runs or reviews, set once by start-up.
std::atomic<const DisplayRedraws*> sRedraws{nullptr};

// The registered function of a call, or nullptr.
template <typename Function>
Function Registered(Function DisplayRedraws::*member) {
    const DisplayRedraws* redraws = sRedraws.load(std::memory_order_acquire);
    return redraws != nullptr ? redraws->*member : nullptr;
}

void Call(void (*DisplayRedraws::*member)()) {
    if (const auto function = Registered(member)) function();
}

}  // namespace

void RegisterDisplayRedraws(const DisplayRedraws* redraws) { sRedraws.store(redraws, std::memory_order_release); }

void RequestTraceViewRedraw() { Call(&DisplayRedraws::traceView); }
void RequestStoredTraceScreen() { Call(&DisplayRedraws::storedTraceScreen); }
void RequestScrollingTraceRestart() { Call(&DisplayRedraws::scrollingTrace); }
void RequestColumnPeaksClear() { Call(&DisplayRedraws::columnPeaks); }

void RequestThresholdMarksUpdate(int channel) {
    if (const auto function = Registered(&DisplayRedraws::thresholdMarks)) function(channel);
}
