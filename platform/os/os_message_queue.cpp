/*
 * Passes messages between threads through a deque under one mutex, with a condition variable to
 * wake the reader. Closing refuses new posts but keeps what is queued, so a reader drains the rest
 * before it gets false.
 */
#include "platform/os/os_message_queue.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/os/os_sync.h"

struct OsMessageQueue {
    std::mutex lock;
    std::condition_variable cv;
    std::deque<OsMessage> messages;
    bool closed = false;
};

OsMessageQueue* OsCreateMessageQueue() { return new OsMessageQueue; }

// Messages still queued are dropped; no thread may be using the queue or waiting on it by now.
void OsDestroyMessageQueue(OsMessageQueue* queue) { delete queue; }

bool OsPostMessage(OsMessageQueue* queue, const OsMessage& message) {
    if (!queue) return false;
    std::lock_guard<std::mutex> guard(queue->lock);
    if (queue->closed) return false;
    queue->messages.push_back(message);
    queue->cv.notify_one();
    return true;
}

bool OsGetMessage(OsMessageQueue* queue, OsMessage* message, uint32_t timeoutMs) {
    if (!queue) return false;
    std::unique_lock<std::mutex> guard(queue->lock);
    // Closing counts as ready, so that it wakes a blocked reader; the test for empty below then
    // tells a message from the end of the queue.
    auto ready = [queue] { return !queue->messages.empty() || queue->closed; };
    if (timeoutMs == kOsInfinite) {
        queue->cv.wait(guard, ready);
    } else if (!queue->cv.wait_for(guard, std::chrono::milliseconds(timeoutMs), ready)) {
        return false;
    }
    if (queue->messages.empty()) return false;
    *message = queue->messages.front();
    queue->messages.pop_front();
    return true;
}

void OsCloseMessageQueue(OsMessageQueue* queue) {
    if (!queue) return;
    std::lock_guard<std::mutex> guard(queue->lock);
    queue->closed = true;
    queue->cv.notify_all();
}
