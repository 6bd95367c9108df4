/*
 * Builds events, periodic timers, an owned mutex and critical sections on the standard library's
 * locks. A timer has no thread of its own: it is a due time attached to an event, and the threads
 * that wait on the event check it, plan their sleep by it and set the signal themselves. Stopping
 * a timer locks its event, so it must come before the event is destroyed.
 */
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
    // The end time is fixed once, so early wake-ups do not lengthen the wait; the result is
    // whether ready holds at the end.
    return cv.wait_until(guard, Clock::now() + std::chrono::milliseconds(timeoutMs), ready);
}

}  // namespace

struct OsEvent {
    std::mutex lock;
    std::condition_variable cv;
    bool manualReset = false;
    bool signaled = false;
    OsPeriodicTimer* timer = nullptr;  // bound to the event, under its lock
};

struct OsPeriodicTimer {
    OsEvent* event = nullptr;
    Clock::duration period{};
    Clock::time_point due{};
};

namespace {

// A due instant that has come sets the event, as the timer's interrupt
// would have; the event's lock is held.
void CollectDueInstant(OsEvent* event, Clock::time_point now) {
    OsPeriodicTimer* timer = event->timer;
    if (!timer || now < timer->due) return;
    event->signaled = true;
    // After a long stall (a debugger, a loaded machine) restart from now
    // instead of signalling a burst of late periods.
    if (now - timer->due > 10 * timer->period) timer->due = now;
    // One call moves on by one period, so short delays are caught up. With a period of 10 ms and
    // due at 100, a wait at 135 signals and sets due to 110; further waits signal at once until
    // due is 140. At 205 the delay of 105 exceeds ten periods, so due becomes 215 and the missed
    // instants are given up.
    timer->due += timer->period;
}

}  // namespace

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
        // One waiter uses up an auto-reset signal, so waking more of them would gain nothing.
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
    const bool forever = timeoutMs == kOsInfinite;
    Clock::time_point now = Clock::now();
    const Clock::time_point deadline = now + std::chrono::milliseconds(forever ? 0 : timeoutMs);
    for (;; now = Clock::now()) {
        // Comes before the time-out test, so that even a wait of 0 ms sees an instant that is due
        // or a signal already set.
        CollectDueInstant(event, now);
        if (event->signaled) break;
        if (!forever && now >= deadline) return kOsWaitTimeout;
        // The timer's next instant ends the sleep when it comes first.
        if (event->timer && (forever || event->timer->due < deadline)) {
            event->cv.wait_until(guard, event->timer->due);
        } else if (forever) {
            event->cv.wait(guard);
        } else {
            event->cv.wait_until(guard, deadline);
        }
    }
    // Cleared under the same hold of the lock that saw it set, so one auto-reset signal releases
    // one waiter. A manual-reset event stays set until OsResetEvent.
    if (!event->manualReset) event->signaled = false;
    return kOsWaitSignaled;
}

OsPeriodicTimer* OsStartPeriodicTimer(OsEvent* event, uint32_t periodMs) {
    if (!event || periodMs == 0) return nullptr;
    std::lock_guard<std::mutex> guard(event->lock);
    // An event carries one timer; a second start is refused until the first is stopped.
    if (event->timer) return nullptr;
    OsPeriodicTimer* timer = new OsPeriodicTimer;
    timer->event = event;
    timer->period = std::chrono::milliseconds(periodMs);
    timer->due = Clock::now() + timer->period;
    event->timer = timer;
    // A thread already asleep on the event learns of the first instant.
    event->cv.notify_all();
    return timer;
}

void OsStopPeriodicTimer(OsPeriodicTimer* timer) {
    if (!timer) return;
    {
        std::lock_guard<std::mutex> guard(timer->event->lock);
        // A signal the timer has already given stays set; only later instants are lost.
        timer->event->timer = nullptr;
    }
    delete timer;
}

// A mutex its owner may take again. A count of 0 means free, and owner has a meaning only above
// that. After two successful waits by one thread, the first release leaves the count at 1 and the
// mutex held; the second frees it and wakes one waiter.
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
    // Only the owning thread may release; for others, and for a free mutex, nothing changes.
    if (mutex->count == 0 || mutex->owner != std::this_thread::get_id()) return false;
    if (--mutex->count == 0) {
        mutex->owner = std::thread::id();
        mutex->cv.notify_one();
    }
    return true;
}

// Recursive as well, but without a time-out. The section passed to enter, try or leave must not be
// null, and the thread that entered must leave once for each entry.
struct OsCriticalSection {
    std::recursive_mutex lock;
};

OsCriticalSection* OsCreateCriticalSection() { return new OsCriticalSection; }
void OsDestroyCriticalSection(OsCriticalSection* section) { delete section; }
void OsEnterCriticalSection(OsCriticalSection* section) { section->lock.lock(); }
bool OsTryEnterCriticalSection(OsCriticalSection* section) { return section->lock.try_lock(); }
void OsLeaveCriticalSection(OsCriticalSection* section) { section->lock.unlock(); }
