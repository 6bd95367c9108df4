// The UI action queue: three places, a fourth waiting for room, actions run
// under the queue's lock, locked actions that wait a pass for their lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "core/instrument_locks.h"
#include "platform/os/os_sync.h"
#include "platform/os/os_time.h"
#include "support/held_elsewhere.h"
#include "ui/shell/ui_action_queue.h"

namespace {

// Posts small functions to the shared queue, runs a pass by calling RunUiActions on the test's own
// thread, and compares the numbers they leave in gRan, which show both which actions ran and in
// what order. A second thread is used where a post must wait for room or where the queue's lock is
// probed. The queue, its mutex and its count are globals, so the fixture empties them before each
// test.
std::vector<int> gRan;
void A() { gRan.push_back(1); }
void B() { gRan.push_back(2); }
void C() { gRan.push_back(3); }
void D() { gRan.push_back(4); }
void PostsB() {
    gRan.push_back(10);
    PostUiAction(B);
}
std::atomic<bool> gQueueLockFreeDuringRun{true};
void ChecksTheQueueLock() {
    std::thread other([] {
        // Asked from a second thread, since the thread running the pass already owns the mutex.
        // The wait is 0 ms because the action joins this thread while the pass holds the lock: a
        // longer wait could only delay the same answer.
        if (OsWaitForMutex(gUiActionMutex, 0) == kOsWaitSignaled) {
            OsReleaseMutex(gUiActionMutex);
        } else {
            gQueueLockFreeDuringRun = false;
        }
    });
    other.join();
}
bool gNestedPostResult = true;
void PostsIntoAFullQueue() { gNestedPostResult = PostUiAction(A); }

class ActionQueue : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gUiActionMutex) gUiActionMutex = OsCreateMutex();
        // Leftover actions run before gRan is cleared, so the numbers they push are wiped as well.
        RunUiActions();
        gRan.clear();
    }
};

TEST_F(ActionQueue, ThreeWaitAndRunInOrderInOnePass) {
    EXPECT_TRUE(PostUiAction(A));
    EXPECT_TRUE(PostUiAction(B));
    EXPECT_TRUE(PostUiAction(C));
    EXPECT_EQ(gUiActionCount, 3);
    RunUiActions();
    EXPECT_EQ(gRan, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(gUiActionCount, 0);
}

TEST_F(ActionQueue, AFourthWaitsForTheNextPassInsteadOfBeingDropped) {
    PostUiAction(A);
    PostUiAction(B);
    PostUiAction(C);
    std::thread mainLoop([] {
        // The pause lets the post of D find the queue full and start waiting before the pass makes
        // room.
        OsSleep(100);
        RunUiActions();
    });
    EXPECT_TRUE(PostUiAction(D));
    mainLoop.join();
    // D may have arrived too late for the other thread's pass; this one picks it up. The join
    // comes first, so two threads do not touch gRan at once.
    RunUiActions();
    EXPECT_EQ(gRan, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(ActionQueue, AFourthWithoutRoomWithinFiveSecondsIsDroppedAndSaysSo) {
    PostUiAction(A);
    PostUiAction(B);
    PostUiAction(C);
    const uint32_t start = OsGetTickCount();
    EXPECT_FALSE(PostUiAction(D));
    // The unsigned difference stays right if the tick counter wraps between the readings. The
    // bound is 100 ms under the five seconds to allow for coarse ticks.
    EXPECT_GE(OsGetTickCount() - start, 4900u);
    RunUiActions();
    EXPECT_EQ(gRan, (std::vector<int>{1, 2, 3}));
}

TEST_F(ActionQueue, AnActionsOwnPostRunsInTheSamePassWhenThereIsRoom) {
    PostUiAction(PostsB);
    RunUiActions();
    EXPECT_EQ(gRan, (std::vector<int>{10, 2}));
    EXPECT_EQ(gUiActionCount, 0);
}

TEST_F(ActionQueue, APostFromInsideAFullRunIsDroppedAtOnce) {
    PostUiAction(A);
    PostUiAction(B);
    PostUiAction(PostsIntoAFullQueue);
    const uint32_t start = OsGetTickCount();
    RunUiActions();
    // Waiting for room here could not succeed, as the waiting thread is the one that has to finish
    // the pass. A result well under five seconds shows that the nested post did not wait.
    EXPECT_LT(OsGetTickCount() - start, 1000u);
    EXPECT_FALSE(gNestedPostResult);
    EXPECT_EQ(gRan, (std::vector<int>{1, 2}));
}

TEST_F(ActionQueue, ActionsRunWhileTheQueueIsLocked) {
    // Set to true first, so that a false afterwards can only come from the action.
    gQueueLockFreeDuringRun = true;
    PostUiAction(ChecksTheQueueLock);
    RunUiActions();
    EXPECT_FALSE(gQueueLockFreeDuringRun);
}

TEST_F(ActionQueue, APassFindingTheQueueLockedRunsNothing) {
    PostUiAction(A);
    HeldElsewhere handler(gUiActionMutex);
    RunUiActions();
    EXPECT_TRUE(gRan.empty());
    handler.Release();
    RunUiActions();
    EXPECT_EQ(gRan, (std::vector<int>{1}));
}

TEST_F(ActionQueue, ALockedActionWhoseLockStaysBusyRunsAPassLater) {
    HeldElsewhere tick(gDataMutex);
    PostUiAction(CommitSetupRecord);
    RunUiActions();  // waits its 5 s for the data lock, then gives up
    EXPECT_EQ(gUiActionCount, 1);
    // The action that gave up is still at the front of the queue, so the pass after the release
    // finds it there.
    EXPECT_EQ(gUiActionQueue[0], &CommitSetupRecord);
    tick.Release();
    RunUiActions();
    EXPECT_EQ(gUiActionCount, 0);
}

TEST_F(ActionQueue, WaitingForAnEmptyQueueRecordsItsPolls) {
    gUiActionWorstWait = 0;
    WaitUiActionsDone();
    EXPECT_EQ(gUiActionWorstWait, 1);
}

}  // namespace
