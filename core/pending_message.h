// The message a failing operation leaves for the message window.
#pragma once
#include <cstdint>

#include "core/text_lookup.h"
#include "platform/os/os_shared_word.h"

struct PendingMessage {
    uint32_t lineWord;  // line count and first line of the window
    TextEntry text;
};

// nullptr when no message is pending.
extern const PendingMessage* gPendingMessage;
// 1 while a panel command drives the run (the chart stop then leaves the
// recording file to it).
extern SharedWord<uint8_t> gPanelCommandFlag;

// Posts UiCommand 16 with the pending message's text in the current
// language; nothing without one.
void PostErrorMessage();
