// HostInvoke: work handed to the thread that runs the host window's loop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/os/os_time.h"
#include "platform/xaml/host_window.h"
#include "platform/xaml/window_messages.h"

namespace {

struct HookLog {
    std::atomic<int> messages{0};
    std::atomic<uint32_t> last{0};
};

intptr_t CountAndQuitOnClose(void* context, HostWindow* window, uint32_t message, uintptr_t, intptr_t,
                             bool* handled) {
    HookLog* log = static_cast<HookLog*>(context);
    ++log->messages;
    log->last = message;
    if (message == kWmClose) HostQuitLoop(window, 0);
    *handled = true;
    return 0;
}

struct Work {
    std::atomic<int> runs{0};
    std::thread::id thread;
    uint32_t sleepMs = 0;
    std::atomic<bool> finished{false};
};

void DoWork(void* context) {
    Work* work = static_cast<Work*>(context);
    work->thread = std::this_thread::get_id();
    if (work->sleepMs) OsSleep(work->sleepMs);
    ++work->runs;
    work->finished = true;
}

enum class LoopKind { RunMessageLoop, DispatchPending };

// The window's loop on a thread of its own, run either way the host offers.
class HostInvokeOnLoop : public ::testing::TestWithParam<LoopKind> {
protected:
    void SetUp() override {
        window_ = HostCreateWindow(CountAndQuitOnClose, &log_);
        loop_ = std::thread([this] {
            if (GetParam() == LoopKind::RunMessageLoop) {
                HostRunMessageLoop(window_);
                return;
            }
            while (!stop_) {
                HostDispatchPending(window_);
                OsSleep(1);
            }
        });
    }
    void TearDown() override {
        stop_ = true;
        HostPostMessage(window_, kWmClose, 0, 0);
        loop_.join();
        HostDestroyWindow(window_);
    }

    HookLog log_;
    HostWindow* window_ = nullptr;
    std::thread loop_;
    std::atomic<bool> stop_{false};
};

TEST_P(HostInvokeOnLoop, RunsOnTheLoopThreadAndWaitsForTheEnd) {
    Work work;
    work.sleepMs = 50;
    ASSERT_TRUE(HostInvoke(window_, DoWork, &work, 5000));
    EXPECT_TRUE(work.finished);
    EXPECT_EQ(work.runs, 1);
    EXPECT_EQ(work.thread, loop_.get_id());

    // The call's own message never reaches the hook; the window's do.
    ASSERT_TRUE(HostPostMessage(window_, kWmUser, 0, 0));
    Work second;
    ASSERT_TRUE(HostInvoke(window_, DoWork, &second, 5000));
    EXPECT_EQ(log_.messages, 1);
    EXPECT_EQ(log_.last, kWmUser);
}

// A call the loop has begun when the caller's time runs out is waited for:
// what it uses of the caller's stays valid to its end.
TEST_P(HostInvokeOnLoop, ACallBegunIsWaitedForPastTheTimeout) {
    Work work;
    work.sleepMs = 600;
    const uint64_t start = OsUptimeMs();
    EXPECT_TRUE(HostInvoke(window_, DoWork, &work, 200));
    EXPECT_TRUE(work.finished);
    EXPECT_GE(OsUptimeMs() - start, 600u);
}

INSTANTIATE_TEST_SUITE_P(BothLoops, HostInvokeOnLoop,
                         ::testing::Values(LoopKind::RunMessageLoop, LoopKind::DispatchPending));

// A timer that takes longer than its period, and messages posted while it
// runs: they are dispatched before the timer's next run, not one a run.
std::atomic<int> gSlowTimerRuns{0};
std::atomic<int> gTimerRunsAtLastMessage{-1};
constexpr uint32_t kCountedMessage = 0x8001u;
constexpr int kPostedMessages = 50;

void SlowTimer(HostWindow*, uint32_t) {
    ++gSlowTimerRuns;
    OsSleep(20);
}

intptr_t NoteLastMessage(void*, HostWindow* window, uint32_t message, uintptr_t index, intptr_t, bool* handled) {
    if (message == kCountedMessage && index == kPostedMessages - 1) gTimerRunsAtLastMessage = gSlowTimerRuns.load();
    if (message == kWmClose) HostQuitLoop(window, 0);
    *handled = true;
    return 0;
}

TEST(HostMessageLoop, PostedMessagesComeBeforeASlowTimersNextRun) {
    HostWindow* window = HostCreateWindow(NoteLastMessage, nullptr);
    ASSERT_TRUE(HostSetTimer(window, 1, 5, SlowTimer));
    std::thread loop([window] { HostRunMessageLoop(window); });
    while (gSlowTimerRuns < 2) OsSleep(1);
    const int before = gSlowTimerRuns;
    for (int i = 0; i < kPostedMessages; ++i) ASSERT_TRUE(HostPostMessage(window, kCountedMessage, i, 0));
    while (gTimerRunsAtLastMessage < 0) OsSleep(1);
    EXPECT_LE(gTimerRunsAtLastMessage - before, 2) << "one timer run a message would make it about " << kPostedMessages;
    HostKillTimer(window, 1);
    HostPostMessage(window, kWmClose, 0, 0);
    loop.join();
    HostDestroyWindow(window);
}

class HostInvokeTest : public ::testing::Test {
protected:
    void SetUp() override { window_ = HostCreateWindow(CountAndQuitOnClose, &log_); }
    void TearDown() override { HostDestroyWindow(window_); }

    HookLog log_;
    HostWindow* window_ = nullptr;
};

TEST_F(HostInvokeTest, RunsAtOnceOnTheLoopThread) {
    EXPECT_EQ(HostDispatchPending(window_), 0);  // this thread now runs the loop
    Work work;
    ASSERT_TRUE(HostInvoke(window_, DoWork, &work, 0));
    EXPECT_EQ(work.runs, 1);
    EXPECT_EQ(work.thread, std::this_thread::get_id());
    EXPECT_EQ(HostDispatchPending(window_), 0);  // nothing was queued
}

TEST_F(HostInvokeTest, RefusedWithoutALoopToRunIt) {
    Work work;
    EXPECT_FALSE(HostInvoke(nullptr, DoWork, &work, 1000));
    HostQuitLoop(window_, 3);
    const uint64_t start = OsUptimeMs();
    EXPECT_FALSE(HostInvoke(window_, DoWork, &work, 1000));
    EXPECT_LT(OsUptimeMs() - start, 500u);  // refused at once, not timed out
    EXPECT_EQ(work.runs, 0);
}

TEST_F(HostInvokeTest, TimesOutAndNeverRunsLate) {
    Work work;
    const uint64_t start = OsUptimeMs();
    EXPECT_FALSE(HostInvoke(window_, DoWork, &work, 100));  // no thread runs the loop yet
    EXPECT_GE(OsUptimeMs() - start, 100u);
    // The loop comes round only now: the given-up call is taken off the
    // queue without running and without reaching the hook.
    EXPECT_EQ(HostDispatchPending(window_), 1);
    EXPECT_EQ(work.runs, 0);
    EXPECT_EQ(log_.messages, 0);
}

}  // namespace
