/*
 * Checks a message queue shared between threads: order within each poster, and closing while a
 * reader may be waiting. Threads are joined before the queue is destroyed, so none still uses it.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/os/os_message_queue.h"

namespace {

TEST(OsMessageQueue, KeepsPostingOrderPerPoster) {
    OsMessageQueue* queue = OsCreateMessageQueue();
    constexpr int kPerPoster = 500;
    std::vector<std::thread> posters;
    for (uintptr_t poster = 0; poster < 3; ++poster) {
        posters.emplace_back([queue, poster] {
            for (intptr_t i = 0; i < kPerPoster; ++i) OsPostMessage(queue, {1024, poster, i});
        });
    }
    // wParam carries the poster and lParam its running number, so next holds the number due from
    // each; the order between posters is left open.
    intptr_t next[3] = {0, 0, 0};
    for (int received = 0; received < 3 * kPerPoster; ++received) {
        OsMessage message{};
        ASSERT_TRUE(OsGetMessage(queue, &message, 5000));
        ASSERT_LT(message.wParam, 3u);
        EXPECT_EQ(message.lParam, next[message.wParam]++);
    }
    for (auto& poster : posters) poster.join();
    OsMessage extra{};
    EXPECT_FALSE(OsGetMessage(queue, &extra, 10));
    OsDestroyMessageQueue(queue);
}

TEST(OsMessageQueue, ClosingWakesTheReaderAndRefusesPosts) {
    OsMessageQueue* queue = OsCreateMessageQueue();
    // The close may come before or during the wait; both must end it with false.
    std::thread closer([queue] { OsCloseMessageQueue(queue); });
    OsMessage message{};
    EXPECT_FALSE(OsGetMessage(queue, &message, 5000));
    closer.join();
    EXPECT_FALSE(OsPostMessage(queue, {16, 0, 0}));
    OsDestroyMessageQueue(queue);
}

}  // namespace
