// The commit of the setup and the apply of edited channels, queued so that a
// run of quick taps never fills the three-slot action queue: at most one
// commit and one apply wait at a time. An apply works on the channels marked
// for it, not on gActiveChannel, so a channel the command link selects
// meanwhile cannot take the place of the one a window stored.
#pragma once
#include <cstdint>

// Queues CommitSetupRecord unless a commit queued here has not started yet.
void QueueSetupCommitOnce();
// QueueSetupCommitOnce, then marks channel (0..243) and, unless an apply is
// waiting already, queues one that applies every marked channel under the
// data lock, during a run as well. A mark clears when the apply starts.
void QueueChannelApply(int channel);
// True while channel is marked for the waiting apply.
bool IsChannelApplyMarked(int channel);
// The deferred actions these two queue.
void CommitSetupRecordOnce();
void ApplyMarkedChannels();
