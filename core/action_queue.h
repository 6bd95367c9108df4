// Work that page and window handlers, and the acquisition's own steps, hand
// to the main processing thread: at most three plain functions wait in the
// queue and run, under the queue's lock, early in the main loop's next pass.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

struct ChannelSet;

using UiAction = void (*)();

constexpr int kUiActionSlots = 3;
extern UiAction gUiActionQueue[kUiActionSlots];
extern SharedWord<uint8_t> gUiActionCount;
extern SharedWord<int32_t> gUiActionWorstWait;

// Queues an action. A full queue is waited on for room within the lock's
// 5 s; an action that still finds no room (or is posted by an action of a
// full run, whose room only the end of the run makes) is dropped, logged,
// and false is returned.
bool PostUiAction(UiAction action);
// True while action waits in the queue (false when its lock stays busy).
bool IsUiActionQueued(UiAction action);
// PostUiAction only when the action is not waiting in the queue already:
// a screen whose one tap runs several refreshes, each asking for the same
// commit, queues it once. True when it is (or was already) queued.
bool PostUiActionOnce(UiAction action);
// One pass of the main loop: runs the queued actions in order while it
// holds the queue's lock, then empties the queue. Skipped for this pass
// when another thread holds the lock.
void RunUiActions();
// Blocks until the queue is empty or 1000 polls of 10 ms have passed.
void WaitUiActionsDone();
// Adds (add 1) or removes channel modulo 256 in set under gDataMutex;
// false when the lock was not obtained.
bool RunLockedChannelOp(ChannelSet* set, int channel, uint8_t add);
// The body of a locked action: work runs under gDataMutex; without the lock
// within 5 s, self is queued again for the next pass and the shared
// settings are not touched.
void RunUiActionLocked(UiAction self, void (*work)());
