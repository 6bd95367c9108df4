// Events, mutexes and critical sections with the semantics of the original
// kernel: waits in milliseconds, a result code for a time-out, mutexes that
// their owner may take again.
#pragma once
#include <cstdint>

constexpr uint32_t kOsInfinite = 0xFFFFFFFFu;

enum OsWaitResult : uint32_t {
    kOsWaitSignaled = 0,
    kOsWaitTimeout = 258,
    kOsWaitFailed = 0xFFFFFFFFu,
};

struct OsEvent;
// An auto-reset event lets one waiter through per signal and resets itself;
// a manual-reset event stays signalled until OsResetEvent.
OsEvent* OsCreateEvent(bool manualReset, bool initiallySignaled);
void OsDestroyEvent(OsEvent* event);
void OsSetEvent(OsEvent* event);
void OsResetEvent(OsEvent* event);
OsWaitResult OsWaitForEvent(OsEvent* event, uint32_t timeoutMs);

// A periodic timer bound to an event: every periodMs, at fixed instants (a
// late one does not shift the next), the event counts as set. No thread runs
// it: a thread waiting on the event sleeps until the next due instant itself,
// so that a tick costs one wake instead of two. A waiter that comes late gets
// the instants it missed one wait after another, but after more than ten
// periods late the instants restart from then instead of firing a burst.
// Stop the timer before the event is destroyed; one timer per event.
struct OsPeriodicTimer;
OsPeriodicTimer* OsStartPeriodicTimer(OsEvent* event, uint32_t periodMs);
void OsStopPeriodicTimer(OsPeriodicTimer* timer);

struct OsMutex;
// Every mutex may be taken again by its owner (it counts); created not owned.
OsMutex* OsCreateMutex();
void OsDestroyMutex(OsMutex* mutex);
OsWaitResult OsWaitForMutex(OsMutex* mutex, uint32_t timeoutMs);
// Returns false when the calling thread does not own the mutex.
bool OsReleaseMutex(OsMutex* mutex);

// A critical section: a recursive lock without time-out, with a try form.
struct OsCriticalSection;
OsCriticalSection* OsCreateCriticalSection();
void OsDestroyCriticalSection(OsCriticalSection* section);
void OsEnterCriticalSection(OsCriticalSection* section);
bool OsTryEnterCriticalSection(OsCriticalSection* section);
void OsLeaveCriticalSection(OsCriticalSection* section);

// Holds a mutex for a scope once the wait succeeded.
class OsMutexLock {
public:
    OsMutexLock(OsMutex* mutex, uint32_t timeoutMs)
        : mutex_(mutex), held_(OsWaitForMutex(mutex, timeoutMs) == kOsWaitSignaled) {}
    ~OsMutexLock() { if (held_) OsReleaseMutex(mutex_); }
    OsMutexLock(const OsMutexLock&) = delete;
    OsMutexLock& operator=(const OsMutexLock&) = delete;
    bool held() const { return held_; }
private:
    OsMutex* mutex_;
    bool held_;
};
