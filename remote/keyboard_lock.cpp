/*
 * Defines the two shared lock flags, both clear at start.
 */
#include "remote/keyboard_lock.h"

SharedWord<uint8_t> gLockWindowFlag = 0;
SharedWord<uint8_t> gRecorderLocked = 0;
