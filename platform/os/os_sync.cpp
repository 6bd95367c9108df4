#include "platform/os/os_sync.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Waits on `cv` until `ready` holds or the time is up; kOsInfinite waits for ever.
template <typename Ready>
bool WaitUntilReady(std::condition_variable& cv, std::unique_lock<std::mutex>& guard,
                    uint32_t timeoutMs, Ready ready) {
    if (timeoutMs == kOsInfinite) {
        cv.wait(guard, ready);
        return true;
    }
    return cv.wait_until(guard, Clock::now() + std::chrono::milliseconds(timeoutMs), ready);
}

}  // namespace

struct OsEvent {
    std::mutex lock;
    std::condition_variable cv;
    bool manualReset = false;
    bool signaled = false;
};

OsEvent* OsCreateEvent(bool manualReset, bool initiallySignaled) {
    OsEvent* event = new OsEvent;
    event->manualReset = manualReset;
    event->signaled = initiallySignaled;
    return event;
}

void OsDestroyEvent(OsEvent* event) { delete event; }

void OsSetEvent(OsEvent* event) {
    if (!event) return;
    std::lock_guard<std::mutex> guard(event->lock);
    event->signaled = true;
    if (event->manualReset) {
        event->cv.notify_all();
    } else {
        event->cv.notify_one();
    }
}

void OsResetEvent(OsEvent* event) {
    if (!event) return;
    std::lock_guard<std::mutex> guard(event->lock);
    event->signaled = false;
}

OsWaitResult OsWaitForEvent(OsEvent* event, uint32_t timeoutMs) {
    if (!event) return kOsWaitFailed;
    std::unique_lock<std::mutex> guard(event->lock);
    if (!WaitUntilReady(event->cv, guard, timeoutMs, [event] { return event->signaled; })) {
        return kOsWaitTimeout;
    }
    if (!event->manualReset) event->signaled = false;
    return kOsWaitSignaled;
}

struct OsMutex {
    std::mutex lock;
    std::condition_variable cv;
    std::thread::id owner;
    uint32_t count = 0;
};

OsMutex* OsCreateMutex() { return new OsMutex; }

void OsDestroyMutex(OsMutex* mutex) { delete mutex; }

OsWaitResult OsWaitForMutex(OsMutex* mutex, uint32_t timeoutMs) {
    if (!mutex) return kOsWaitFailed;
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> guard(mutex->lock);
    if (mutex->count > 0 && mutex->owner == self) {
        ++mutex->count;
        return kOsWaitSignaled;
    }
    if (!WaitUntilReady(mutex->cv, guard, timeoutMs, [mutex] { return mutex->count == 0; })) {
        return kOsWaitTimeout;
    }
    mutex->owner = self;
    mutex->count = 1;
    return kOsWaitSignaled;
}

bool OsReleaseMutex(OsMutex* mutex) {
    if (!mutex) return false;
    std::lock_guard<std::mutex> guard(mutex->lock);
    if (mutex->count == 0 || mutex->owner != std::this_thread::get_id()) return false;
    if (--mutex->count == 0) {
        mutex->owner = std::thread::id();
        mutex->cv.notify_one();
    }
    return true;
}

struct OsCriticalSection {
    std::recursive_mutex lock;
};

OsCriticalSection* OsCreateCriticalSection() { return new OsCriticalSection; }
void OsDestroyCriticalSection(OsCriticalSection* section) { delete section; }
void OsEnterCriticalSection(OsCriticalSection* section) { section->lock.lock(); }
bool OsTryEnterCriticalSection(OsCriticalSection* section) { return section->lock.try_lock(); }
void OsLeaveCriticalSection(OsCriticalSection* section) { section->lock.unlock(); }
