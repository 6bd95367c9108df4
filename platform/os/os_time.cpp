#include "platform/os/os_time.h"

#include <ctime>

#include <atomic>

#include "platform/os/os_thread.h"

namespace {

uint64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

const uint64_t kProcessStartNs = MonotonicNs();

}  // namespace

uint32_t OsGetTickCount() { return static_cast<uint32_t>(MonotonicNs() / 1000000ull); }

uint64_t OsUptimeMs() { return (MonotonicNs() - kProcessStartNs) / 1000000ull; }

namespace {
constexpr uint64_t kPerformanceFrequency = 1000000000ull;
std::atomic<uint64_t> gPerformanceAdvanceNs{0};
}  // namespace

uint64_t OsQueryPerformanceCounter() { return MonotonicNs() + gPerformanceAdvanceNs.load(); }

uint64_t OsQueryPerformanceFrequency() { return kPerformanceFrequency; }

void OsAdvancePerformanceCounter(uint64_t seconds) { gPerformanceAdvanceNs += seconds * kPerformanceFrequency; }

void OsSleep(uint32_t ms) {
    timespec span{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&span, &span) != 0) {
    }
}

struct OsPeriodicTimer {
    uint32_t periodMs = 5;
    OsTimerCallback callback = nullptr;
    void* context = nullptr;
    std::atomic<bool> stop{false};
    OsThread* thread = nullptr;
};

namespace {

uint32_t PeriodicTimerThread(void* arg) {
    OsPeriodicTimer* timer = static_cast<OsPeriodicTimer*>(arg);
    timespec due{};
    clock_gettime(CLOCK_MONOTONIC, &due);
    const long periodNs = static_cast<long>(timer->periodMs) * 1000000L;
    while (!timer->stop.load()) {
        due.tv_nsec += periodNs;
        while (due.tv_nsec >= 1000000000L) {
            due.tv_nsec -= 1000000000L;
            due.tv_sec += 1;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
        if (timer->stop.load()) break;
        timer->callback(timer->context);
        // After a long stall (a debugger, a loaded machine) restart from now
        // instead of firing a burst of late periods.
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const int64_t lagNs = (now.tv_sec - due.tv_sec) * 1000000000LL + (now.tv_nsec - due.tv_nsec);
        if (lagNs > 10LL * periodNs) due = now;
    }
    return 0;
}

}  // namespace

OsPeriodicTimer* OsStartPeriodicTimer(const char* name, uint32_t periodMs, OsTimerCallback callback,
                                      void* context) {
    if (periodMs == 0 || callback == nullptr) return nullptr;
    OsPeriodicTimer* timer = new OsPeriodicTimer;
    timer->periodMs = periodMs;
    timer->callback = callback;
    timer->context = context;
    timer->thread = OsCreateThread(name, PeriodicTimerThread, timer, true);
    if (!timer->thread) {
        delete timer;
        return nullptr;
    }
    // A timer interrupt is as urgent as the tick it drives.
    OsSetThreadPriority(timer->thread, 50);
    OsResumeThread(timer->thread);
    return timer;
}

void OsStopPeriodicTimer(OsPeriodicTimer* timer) {
    if (!timer) return;
    timer->stop = true;
    // When the join gives up the thread may still read the timer: both are
    // then left for the process to end.
    if (!OsJoinThread(timer->thread, 1000, nullptr)) return;
    OsCloseThread(timer->thread);
    delete timer;
}
