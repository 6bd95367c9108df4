// A mutex held by another thread for as long as the object lives: the
// state of a lock that a worker keeps busy.
#pragma once
#include <atomic>
#include <thread>

#include "platform/os/os_sync.h"
#include "platform/os/os_time.h"

class HeldElsewhere {
public:
    explicit HeldElsewhere(OsMutex* mutex) : thread_([this, mutex] {
        OsWaitForMutex(mutex, kOsInfinite);
        held_ = true;
        while (!release_) OsSleep(1);
        OsReleaseMutex(mutex);
    }) {
        while (!held_) OsSleep(1);
    }
    ~HeldElsewhere() { Release(); }
    HeldElsewhere(const HeldElsewhere&) = delete;
    HeldElsewhere& operator=(const HeldElsewhere&) = delete;
    void Release() {
        release_ = true;
        if (thread_.joinable()) thread_.join();
    }

private:
    std::atomic<bool> held_{false};
    std::atomic<bool> release_{false};
    std::thread thread_;
};
