#include "ui/shell/setup_queue.h"

#include <atomic>

#include "acquisition/channel_scale_apply.h"
#include "core/console_report.h"
#include "core/instrument_locks.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "platform/os/os_sync.h"
#include "ui/shell/ui_action_queue.h"

namespace {

constexpr int kMarkWords = 8;
std::atomic<uint32_t> gApplyMarks[kMarkWords] = {};

}  // namespace

void CommitSetupRecordOnce() { CommitSetupRecord(); }

void ApplyMarkedChannels() {
    uint32_t marks[kMarkWords];
    for (int w = 0; w < kMarkWords; ++w) marks[w] = gApplyMarks[w].exchange(0);
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    if (!hold.held()) {
        // The marks stay for the next apply queued; nothing is stored.
        for (int w = 0; w < kMarkWords; ++w) gApplyMarks[w].fetch_or(marks[w]);
        ConsoleSay("channel apply skipped: the data lock is busy");
        return;
    }
    // Applied during a run too, as a change over the command link is: the
    // page then shows what the acquisition measures with, and what the next
    // record file's header describes. The changes that cannot be made during
    // a recording are refused before they are stored, where their windows
    // open.
    for (int c = 0; c < kChannelSlots; ++c) {
        if (!(marks[c / 32] & (1u << (c % 32)))) continue;
        ValidateChannelSettings(c);
        ApplyChannelScale(c, 1);
    }
}

// The queue itself tells what waits in it: a flag of our own would stay set
// for ever if the queue were emptied without running the action.
void QueueSetupCommitOnce() { PostUiActionOnce(CommitSetupRecordOnce); }

void QueueChannelApply(int channel) {
    QueueSetupCommitOnce();
    if (channel < 0 || channel >= kChannelSlots) return;
    gApplyMarks[channel / 32].fetch_or(1u << (channel % 32));
    PostUiActionOnce(ApplyMarkedChannels);
}

bool IsChannelApplyMarked(int channel) {
    if (channel < 0 || channel >= kChannelSlots) return false;
    return (gApplyMarks[channel / 32].load() & (1u << (channel % 32))) != 0;
}
