// The lock-window flag of the keyboard-lock command: while it is set the
// status bar's Local key shows "-----" and does nothing.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

extern SharedWord<uint8_t> gLockWindowFlag;
// 1 while the recorder is locked (the lock window stands): set by the lock
// countdown on the user-interface thread and by the remote lock on the main
// processing thread, cleared by the unlock, the remote unlock, the return
// to local and every start. The state file's copy is SavedState byte 6.
extern SharedWord<uint8_t> gRecorderLocked;
