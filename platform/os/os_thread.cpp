/*
 * Runs procedures on detached pthreads tied to heap records that carry priority, state and exit
 * code. A creator may set the priority and then resume the thread; the entry function waits for
 * that, applies the niceness, runs the procedure and stores the result for joiners. Thread and
 * handle holder share the record, and whichever lets go last frees it. The record's mutex guards
 * the flags and exit code, while priority and tid are atomics read without it.
 */
#include "platform/os/os_thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/os/os_sync.h"

struct OsThread {
    std::string name;
    OsThreadProc proc = nullptr;
    void* arg = nullptr;
    std::atomic<int> priority{251};
    std::atomic<pid_t> tid{0};
    pthread_t handle{};

    // One condition variable serves both the wait for `resumed` and the wait for `finished`, so
    // changes use notify_all: notify_one could wake the wrong kind of waiter.
    std::mutex lock;
    std::condition_variable changed;
    bool resumed = false;
    bool finished = false;
    bool handleOpen = true;
    uint32_t exitCode = 0;
};

namespace {

thread_local OsThread* tCurrentThread = nullptr;

// Thrown by OsExitThread to unwind to the thread's entry, so that the exit
// code is recorded and every destructor on the way runs.
struct ThreadExit {
    uint32_t code;
};

// The original kernel's numbers run from 0 (most urgent) to 255. Linux's
// ordinary scheduler only knows niceness; the tick (50) gets the most that an
// ordinary process may ask for, the worker threads stay near 0.
int NicenessFor(int priority) {
    if (priority < 200) return -10;
    if (priority <= 251) return 0;
    return priority - 251;  // 252..255 -> 1..4
}

void ApplyNiceness(OsThread* thread) {
    pid_t tid = thread->tid.load();
    // Zero means the thread has not reached its entry yet; ThreadEntry applies the stored priority
    // itself once it is resumed.
    if (tid == 0) return;
    // Failure (no right to raise priority) leaves the thread at its niceness.
    setpriority(PRIO_PROCESS, static_cast<id_t>(tid), NicenessFor(thread->priority.load()));
}

void Finish(OsThread* thread, uint32_t code) {
    bool orphan = false;
    {
        // Finish and OsCloseThread each set their own flag and read the other's under this lock,
        // so exactly one of them sees both set and deletes the record. While the handle was still
        // open, the record must not be touched after the unlock.
        std::lock_guard<std::mutex> guard(thread->lock);
        thread->exitCode = code;
        thread->finished = true;
        orphan = !thread->handleOpen;
        thread->changed.notify_all();
    }
    tCurrentThread = nullptr;
    if (orphan) delete thread;
}

void* ThreadEntry(void* raw) {
    OsThread* thread = static_cast<OsThread*>(raw);
    tCurrentThread = thread;
    thread->tid = static_cast<pid_t>(syscall(SYS_gettid));
    // Linux refuses a name longer than 15 characters plus the zero, so a long one is cut rather
    // than lost.
    pthread_setname_np(pthread_self(), thread->name.substr(0, 15).c_str());
    {
        std::unique_lock<std::mutex> guard(thread->lock);
        thread->changed.wait(guard, [thread] { return thread->resumed; });
    }
    ApplyNiceness(thread);
    uint32_t code = 0;
    try {
        code = thread->proc(thread->arg);
    } catch (const ThreadExit& exit) {
        code = exit.code;
    }
    Finish(thread, code);
    return nullptr;
}

}  // namespace

OsThread* OsCreateThread(const char* name, OsThreadProc proc, void* arg, bool suspended) {
    OsThread* thread = new OsThread;
    thread->name = name ? name : "";
    thread->proc = proc;
    thread->arg = arg;
    thread->resumed = !suspended;
    if (pthread_create(&thread->handle, nullptr, ThreadEntry, thread) != 0) {
        delete thread;
        return nullptr;
    }
    // Joining goes through the record's condition variable, not pthread_join, so the system may
    // reclaim the pthread on its own.
    pthread_detach(thread->handle);
    return thread;
}

void OsSetThreadPriority(OsThread* thread, int priority) {
    if (!thread) return;
    thread->priority = priority;
    ApplyNiceness(thread);
}

int OsGetThreadPriority(const OsThread* thread) { return thread ? thread->priority.load() : -1; }

void OsResumeThread(OsThread* thread) {
    if (!thread) return;
    std::lock_guard<std::mutex> guard(thread->lock);
    thread->resumed = true;
    thread->changed.notify_all();
}

void OsExitThread(uint32_t code) { throw ThreadExit{code}; }

bool OsJoinThread(OsThread* thread, uint32_t timeoutMs, uint32_t* exitCode) {
    if (!thread) return false;
    std::unique_lock<std::mutex> guard(thread->lock);
    // The predicate is tested before sleeping: joining a finished thread returns at once, and a
    // time-out of 0 merely polls.
    auto done = [thread] { return thread->finished; };
    if (timeoutMs == kOsInfinite) {
        thread->changed.wait(guard, done);
    } else if (!thread->changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), done)) {
        return false;
    }
    if (exitCode) *exitCode = thread->exitCode;
    return true;
}

void OsCloseThread(OsThread* thread) {
    if (!thread) return;
    bool finished = false;
    {
        std::lock_guard<std::mutex> guard(thread->lock);
        thread->handleOpen = false;
        finished = thread->finished;
        // A thread never resumed would wait for ever: let it run to its end.
        thread->resumed = true;
        thread->changed.notify_all();
    }
    if (finished) delete thread;
}

void OsNameCurrentThread(const char* name) {
    pthread_setname_np(pthread_self(), std::string(name).substr(0, 15).c_str());
}

OsThread* OsAdoptCurrentThread(const char* name) {
    // A thread that already has a record keeps it, and the new name is ignored.
    if (tCurrentThread) return tCurrentThread;
    OsThread* thread = new OsThread;
    thread->name = name ? name : "";
    thread->resumed = true;
    thread->handle = pthread_self();
    thread->tid = static_cast<pid_t>(syscall(SYS_gettid));
    OsNameCurrentThread(thread->name.c_str());
    tCurrentThread = thread;
    return thread;
}

OsThread* OsCurrentThread() { return tCurrentThread; }

const char* OsThreadName(const OsThread* thread) { return thread ? thread->name.c_str() : ""; }
