#include "ui/power/setup_touch.h"

#include "core/instrument_locks.h"
#include "ui/shell/setup_queue.h"
#include "ui/shell/ui_action_queue.h"

namespace {

// A busy lock skips a touch's refresh rather than holding the screen.
constexpr uint32_t kTouchWaitMs = 500;

// Touches nest (a handler refreshing through another); user-interface
// thread only.
int gDepth = 0;
bool gCommitWanted = false;
bool gApplyWanted = false;

void Flush() {
    if (gCommitWanted) QueueSetupCommitOnce();
    if (gApplyWanted) PostUiActionOnce(ApplyEpaSetupLocked);
    gCommitWanted = gApplyWanted = false;
}

}  // namespace

SetupTouch::Depth::Depth() { ++gDepth; }
SetupTouch::Depth::~Depth() {
    if (--gDepth == 0) Flush();
}

SetupTouch::SetupTouch() : hold_(gDataMutex, kTouchWaitMs) {}

void QueueCommit() {
    gCommitWanted = true;
    if (gDepth == 0) Flush();
}

void QueueCommitAndApply() {
    gCommitWanted = true;
    gApplyWanted = true;
    if (gDepth == 0) Flush();
}
