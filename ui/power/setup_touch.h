// One touch on a power-analysis set-up screen: the setup is read and stored
// under gDataMutex (a short wait), and the commit and apply asked for
// meanwhile are queued once the lock is given back, so that no screen
// waits for the action queue while it holds the lock.
#pragma once
#include "platform/os/os_sync.h"

class SetupTouch {
public:
    SetupTouch();
    bool held() const { return hold_.held(); }

private:
    // Declared first, so given up last: after the lock.
    struct Depth {
        Depth();
        ~Depth();
    } depth_;
    OsMutexLock hold_;
};

// CommitSetupRecord, once; queued at once outside a touch.
void QueueCommit();
// CommitSetupRecord, then the power-analysis apply.
void QueueCommitAndApply();
