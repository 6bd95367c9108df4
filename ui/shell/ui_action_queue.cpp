#include "ui/shell/ui_action_queue.h"

#include "platform/os/os_sync.h"
#include "runtime/program_entry.h"

namespace {

constexpr int kUiActionSlots = 3;
UiAction gUiActions[kUiActionSlots] = {};
int gUiActionCount = 0;

}  // namespace

bool PostUiAction(UiAction action) {
    OsMutexLock lock(gUiActionMutex, 5000);
    if (!lock.held() || gUiActionCount >= kUiActionSlots) return false;
    gUiActions[gUiActionCount++] = action;
    return true;
}

void RunUiActions() {
    UiAction pending[kUiActionSlots] = {};
    int count = 0;
    {
        OsMutexLock lock(gUiActionMutex, 0);
        if (!lock.held()) return;
        count = gUiActionCount;
        for (int i = 0; i < count; ++i) pending[i] = gUiActions[i];
        gUiActionCount = 0;
    }
    // Each action takes the data mutex itself; run them outside the queue's lock.
    for (int i = 0; i < count; ++i) pending[i]();
}
