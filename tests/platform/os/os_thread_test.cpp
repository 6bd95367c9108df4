/*
 * Runs real threads through the Os thread calls and checks what the thread and its joiner each see
 * of start, name, priority and exit code. The bodies report through a Probe on the test's stack or
 * through their exit code alone. A test therefore joins successfully before it reads the plain
 * Probe fields or lets the Probe go out of scope.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <cstring>

#include "platform/os/os_sync.h"
#include "platform/os/os_thread.h"

namespace {

struct Probe {
    // Atomic because the test reads it before any join has succeeded; name and priority are plain
    // and are read only after one.
    std::atomic<bool> ran{false};
    char name[16] = {};
    int priority = -1;
};

uint32_t RecordAndReturn(void* arg) {
    Probe* probe = static_cast<Probe*>(arg);
    pthread_getname_np(pthread_self(), probe->name, sizeof probe->name);
    probe->priority = OsGetThreadPriority(OsCurrentThread());
    probe->ran = true;
    return 7;
}

uint32_t ExitEarly(void*) {
    OsExitThread(18);
}

TEST(OsThread, SuspendedThreadRunsOnlyAfterResume) {
    Probe probe;
    OsThread* thread = OsCreateThread("HardwareTick", RecordAndReturn, &probe, true);
    ASSERT_NE(thread, nullptr);
    // A suspended thread cannot finish, so this short wait has to fail.
    EXPECT_FALSE(OsJoinThread(thread, 50, nullptr));
    EXPECT_FALSE(probe.ran.load());
    OsSetThreadPriority(thread, 50);
    OsResumeThread(thread);
    uint32_t code = 0;
    ASSERT_TRUE(OsJoinThread(thread, 5000, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_STREQ(probe.name, "HardwareTick");
    EXPECT_EQ(probe.priority, 50) << "the priority number is kept as given";
    OsCloseThread(thread);
}

TEST(OsThread, LongNamesAreCutToWhatTheHostShows) {
    Probe probe;
    OsThread* thread = OsCreateThread("CommandLinkAcceptThread", RecordAndReturn, &probe, false);
    ASSERT_TRUE(OsJoinThread(thread, 5000, nullptr));
    // Linux keeps 16 bytes for a thread name, so 15 of the 23 characters and a terminator fit.
    EXPECT_STREQ(probe.name, "CommandLinkAcce");
    EXPECT_STREQ(OsThreadName(thread), "CommandLinkAcceptThread");
    OsCloseThread(thread);
}

TEST(OsThread, ExitThreadEndsWithItsCode) {
    OsThread* thread = OsCreateThread("Worker", ExitEarly, nullptr, false);
    uint32_t code = 0;
    ASSERT_TRUE(OsJoinThread(thread, 5000, &code));
    EXPECT_EQ(code, 18u);
    OsCloseThread(thread);
}

}  // namespace
