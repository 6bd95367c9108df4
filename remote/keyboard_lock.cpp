#include "remote/keyboard_lock.h"

SharedWord<uint8_t> gLockWindowFlag = 0;
