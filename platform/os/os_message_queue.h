// A queue of window messages: any thread posts, one thread takes them in
// posting order.
#pragma once
#include <cstdint>

struct OsMessage {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

struct OsMessageQueue;
OsMessageQueue* OsCreateMessageQueue();
void OsDestroyMessageQueue(OsMessageQueue* queue);
// Never blocks; returns false when the queue is closed.
bool OsPostMessage(OsMessageQueue* queue, const OsMessage& message);
// Waits at most timeoutMs for a message; false on time-out or when closed
// and empty.
bool OsGetMessage(OsMessageQueue* queue, OsMessage* message, uint32_t timeoutMs);
// After closing, posts are refused and waiting readers return.
void OsCloseMessageQueue(OsMessageQueue* queue);
