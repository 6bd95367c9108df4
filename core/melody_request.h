// The beeper's request word: pages, menus, runs and the recorder all ask for
// a melody, so the word lies below them; the tick that plays it is runtime's.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

// Any thread stores a melody number 1..11; the next slow pass starts it.
extern SharedWord<uint8_t> gMelodyRequest;
