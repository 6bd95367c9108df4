// The processing loop of the host window: messages from other threads,
// window timers, the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/os/os_time.h"
#include "platform/xaml/host_window.h"
#include "platform/xaml/window_messages.h"

namespace {

// What the loop did, as seen from its procedures (one loop at a time).
struct LoopLog {
    std::mutex lock;
    std::vector<uint32_t> timerIds;  // procedure or kWmTimer, in order
    std::vector<uint64_t> times;     // when each ran
    std::vector<uint32_t> messages;
    std::vector<std::thread::id> threads;
    void Note(uint32_t id, bool isMessage) {
        std::lock_guard<std::mutex> guard(lock);
        (isMessage ? messages : timerIds).push_back(id);
        times.push_back(OsUptimeMs());
        threads.push_back(std::this_thread::get_id());
    }
    size_t Count(uint32_t id) {
        std::lock_guard<std::mutex> guard(lock);
        return static_cast<size_t>(std::count(timerIds.begin(), timerIds.end(), id));
    }
};
LoopLog* gLog = nullptr;

constexpr uint32_t kQuitMessage = kWmUser + 7;

intptr_t Hook(void*, HostWindow* window, uint32_t message, uintptr_t wParam, intptr_t, bool* handled) {
    *handled = true;
    if (message == kQuitMessage) HostQuitLoop(window, static_cast<int>(wParam));
    if (message == kWmTimer) gLog->Note(static_cast<uint32_t>(wParam) + 1000, false);
    else gLog->Note(message, true);
    return 0;
}

void Note(HostWindow*, uint32_t id) { gLog->Note(id, false); }
void NoteAsOther(HostWindow*, uint32_t id) { gLog->Note(id + 100, false); }
void StopAfterThree(HostWindow* window, uint32_t id) {
    gLog->Note(id, false);
    if (gLog->Count(id) == 3) HostKillTimer(window, id);
}
void Quit(HostWindow* window, uint32_t) { HostQuitLoop(window, 42); }

class Loop : public ::testing::Test {
protected:
    void SetUp() override {
        gLog = &log_;
        window_ = HostCreateWindow(Hook, nullptr);
    }
    void TearDown() override {
        if (loop_.joinable()) {
            HostPostMessage(window_, kQuitMessage, 0, 0);
            loop_.join();
        }
        HostDestroyWindow(window_);
        gLog = nullptr;
    }
    // Runs the loop on this thread until a timer quits it after ms.
    int RunFor(uint32_t ms) {
        HostSetTimer(window_, 99, ms, Quit);
        return HostRunMessageLoop(window_);
    }
    void StartLoopThread() {
        loop_ = std::thread([this] { HostRunMessageLoop(window_); });
        loopId_ = loop_.get_id();
    }
    bool WaitFor(const std::function<bool()>& done, uint32_t ms = 5000) {
        for (uint64_t end = OsUptimeMs() + ms; OsUptimeMs() < end; OsSleep(2))
            if (done()) return true;
        return done();
    }

    LoopLog log_;
    HostWindow* window_ = nullptr;
    std::thread loop_;
    std::thread::id loopId_;
};

TEST_F(Loop, ATimerSetAgainWithItsIdReplacesTheOldOne) {
    HostSetTimer(window_, 1, 10, Note);
    HostSetTimer(window_, 1, 10, NoteAsOther);
    EXPECT_EQ(RunFor(120), 42);
    EXPECT_EQ(log_.Count(1), 0u);
    EXPECT_GE(log_.Count(101), 3u);
}

TEST_F(Loop, AKilledTimerRunsNoMore) {
    HostSetTimer(window_, 3, 5, StopAfterThree);
    HostSetTimer(window_, 4, 5, Note);
    EXPECT_TRUE(HostKillTimer(window_, 4));
    EXPECT_FALSE(HostKillTimer(window_, 4)) << "gone already";
    RunFor(150);
    EXPECT_EQ(log_.Count(3), 3u);
    EXPECT_EQ(log_.Count(4), 0u);
}

TEST_F(Loop, TimersKeepTheirPeriod) {
    uint64_t set = OsUptimeMs();
    HostSetTimer(window_, 5, 30, Note);
    RunFor(400);
    std::vector<uint64_t> times = log_.times;
    ASSERT_GE(times.size(), 5u) << "a 30 ms timer in 400 ms";
    EXPECT_LE(times.size(), 13u);
    // A late run does not move the next one, but none runs early.
    for (size_t i = 0; i < times.size(); ++i) EXPECT_GE(times[i] - set, 30 * (i + 1)) << i;
}

TEST_F(Loop, WithoutAProcedureTheHookGetsTheTimerMessage) {
    HostSetTimer(window_, 6, 5, nullptr);
    RunFor(60);
    EXPECT_GE(log_.Count(1006), 3u);
    EXPECT_TRUE(log_.messages.empty()) << "no other message reached the hook";
}

TEST_F(Loop, TimersAndPostsFromOtherThreadsRunOnTheLoopThread) {
    StartLoopThread();
    // The loop waits without any timer; setting one must wake it.
    OsSleep(20);
    std::thread([this] { HostSetTimer(window_, 7, 5, Note); }).join();
    ASSERT_TRUE(WaitFor([this] { return log_.Count(7) >= 2; }));
    std::thread([this] { HostPostMessage(window_, kWmUser, 0, 0); }).join();
    ASSERT_TRUE(WaitFor([this] {
        std::lock_guard<std::mutex> guard(log_.lock);
        return !log_.messages.empty();
    }));
    std::lock_guard<std::mutex> guard(log_.lock);
    EXPECT_EQ(log_.messages.front(), kWmUser);
    for (std::thread::id id : log_.threads) EXPECT_EQ(id, loopId_);
}

struct Frames {
    std::atomic<int> count{0};
    // The frames that say they want the next one, from the first.
    int goOnFor = 1 << 30;
    std::thread::id thread;
};
bool CountFrame(void* context) {
    auto* frames = static_cast<Frames*>(context);
    frames->thread = std::this_thread::get_id();
    return ++frames->count <= frames->goOnFor;
}

TEST_F(Loop, TheFrameRunsPeriodicallyOnTheLoopThread) {
    Frames replaced, frames;
    HostSetFrameCallback(window_, CountFrame, &replaced, 10);
    HostSetFrameCallback(window_, CountFrame, &frames, 10);
    RunFor(105);
    EXPECT_EQ(replaced.count, 0);
    EXPECT_GE(frames.count, 5);
    EXPECT_LE(frames.count, 12);
    EXPECT_EQ(frames.thread, std::this_thread::get_id());
}

// The loop's own clock for the frame tests: each run of timer kClock hands
// its number to gOnClock, which may ask for a frame or quit.
constexpr uint32_t kClock = 20;
std::function<void(HostWindow*, int)> gOnClock;
int gClockRuns = 0;
void Clock(HostWindow* window, uint32_t) { gOnClock(window, ++gClockRuns); }

// Frames counted at each run of the clock (from its first), until quit(run,
// frames) says so; `also` runs after each count.
std::vector<int> FramesAtClockRuns(HostWindow* window, const Frames& frames,
                                   const std::function<bool(int run, int frames)>& quit,
                                   const std::function<void(HostWindow*, int)>& also = nullptr) {
    std::vector<int> seen;
    gClockRuns = 0;
    gOnClock = [&](HostWindow* w, int run) {
        seen.push_back(frames.count);
        if (also) also(w, run);
        if (quit(run, frames.count)) HostQuitLoop(w, 0);
    };
    HostSetTimer(window, kClock, 15, Clock);
    HostRunMessageLoop(window);
    gOnClock = nullptr;
    return seen;
}

TEST_F(Loop, AFrameThatWantsNoMoreIsTheLastUntilOneIsAskedFor) {
    Frames frames;
    frames.goOnFor = 0;
    HostSetFrameCallback(window_, CountFrame, &frames, 10);
    // Asked for at the fourth run of the clock, from the loop's thread.
    const std::vector<int> seen = FramesAtClockRuns(
        window_, frames, [](int run, int) { return run == 6; },
        [](HostWindow* w, int run) {
            if (run == 4) HostRequestFrame(w);
        });
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0], 1) << "the frame at the start of the loop";
    EXPECT_EQ(seen[3], 1) << "no frame while none is wanted";
    EXPECT_EQ(seen[5], 2) << "the frame asked for, and no other";
}

TEST_F(Loop, FramesComeAtEachPeriodWhileTheyWantMore) {
    Frames frames;
    frames.goOnFor = 5;
    HostSetFrameCallback(window_, CountFrame, &frames, 10);
    // Two runs of the clock after the sixth frame, or 3 s without it.
    int sixthAt = 0;
    const std::vector<int> seen = FramesAtClockRuns(window_, frames, [&](int run, int count) {
        if (count >= 6 && sixthAt == 0) sixthAt = run;
        return (sixthAt > 0 && run == sixthAt + 2) || run == 200;
    });
    ASSERT_GT(sixthAt, 0) << "frames stopped at " << seen.back();
    EXPECT_EQ(seen.back(), 6) << "five that wanted more, and the one after them";
}

TEST_F(Loop, AFrameAskedForFromAnotherThreadWakesTheWaitingLoop) {
    Frames frames;
    frames.goOnFor = 0;
    HostSetFrameCallback(window_, CountFrame, &frames, 10);
    // Without a timer the idle loop waits for a message only.
    StartLoopThread();
    ASSERT_TRUE(WaitFor([&] { return frames.count == 1; }));
    std::thread([this] { HostRequestFrame(window_); }).join();
    EXPECT_TRUE(WaitFor([&] { return frames.count == 2; }));
}

TEST_F(Loop, DispatchPendingRunsMessagesButNoTimers) {
    HostSetTimer(window_, 8, 1, Note);
    OsSleep(5);
    HostPostMessage(window_, kWmUser, 0, 0);
    EXPECT_EQ(HostDispatchPending(window_), 1);
    EXPECT_EQ(log_.Count(8), 0u);
}

}  // namespace
