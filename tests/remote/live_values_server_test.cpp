#include "remote/live_values_server.h"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "acquisition/value_blocks.h"
#include "core/instrument_locks.h"

namespace {

constexpr size_t kBlock = sizeof(LiveValuesSnapshot);

// One connection served on its own thread; the test plays the client on
// the other end of a socket pair.
class LiveValuesConnection : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        for (int i = 0; i < kLiveValueSlots; ++i) gLiveValues.Values[i] = 0.25f * i - 3.0f;
        server = std::thread([this] { ServeLiveValuesConnection(ends[0]); });
    }
    void TearDown() override {
        if (server.joinable()) {
            shutdown(ends[1], SHUT_WR);
            server.join();
        }
        close(ends[0]);
        close(ends[1]);
    }

    // Each piece reaches the server in a receive of its own: the next piece
    // is sent only once the server has taken every byte of the last one.
    void SendPieces(const std::vector<std::string>& pieces) {
        for (const std::string& piece : pieces) {
            ASSERT_EQ(send(ends[1], piece.data(), piece.size(), 0), static_cast<ssize_t>(piece.size()));
            int pending = 1;
            while (pending > 0) {
                ASSERT_EQ(ioctl(ends[0], FIONREAD, &pending), 0);
                if (pending > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }
    // Everything the server sent until it ended the connection.
    std::vector<uint8_t> Finish() {
        shutdown(ends[1], SHUT_WR);
        server.join();
        std::vector<uint8_t> all;
        uint8_t buffer[4096];
        for (;;) {
            const ssize_t n = recv(ends[1], buffer, sizeof buffer, MSG_DONTWAIT);
            if (n <= 0) break;
            all.insert(all.end(), buffer, buffer + n);
        }
        return all;
    }

    int ends[2] = {-1, -1};
    std::thread server;
};

TEST_F(LiveValuesConnection, BlocksFollowTheThreeByteWindow) {
    struct Case {
        std::vector<std::string> pieces;
        size_t blocks;
    };
    // Each case on a fresh connection: the window is cleared per client.
    const Case cases[] = {
        {{"GET"}, 1},
        {{"GETGET"}, 2},
        {{"GET\r\n"}, 1},         // "\r\n" leaves "\r\nT" in the window
        {{"GE", "T"}, 0},         // "GE\0", then "TE\0"
        {{"GET", "G"}, 2},        // "G" over "GET" still reads "GET"
        {{"get", "xyz", "G"}, 0},
        {{"GETGE", "T"}, 2},      // "GE" over "GET" is a request, "T" then is not
    };
    for (const Case& c : cases) {
        SendPieces(c.pieces);
        const std::vector<uint8_t> sent = Finish();
        EXPECT_EQ(sent.size(), c.blocks * kBlock) << c.pieces[0] << " (" << c.pieces.size() << " pieces)";
        close(ends[0]);
        close(ends[1]);
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        server = std::thread([this] { ServeLiveValuesConnection(ends[0]); });
    }
}

// The server waits for a request in slices of 100 ms: a client that pauses
// longer than a slice, well inside the 5 s a client may stay silent, is
// still served.
TEST_F(LiveValuesConnection, AClientPausingSeveralWaitSlicesIsStillServed) {
    SendPieces({"GET"});
    std::this_thread::sleep_for(std::chrono::milliseconds(350));  // the client's pause
    SendPieces({"GET"});
    EXPECT_EQ(Finish().size(), 2 * kBlock);
}

// The shutdown ends a connection waiting for its next request, without the
// client closing it.
TEST_F(LiveValuesConnection, TheShutdownEndsAConnectionWaitingForARequest) {
    SendPieces({"GET"});
    std::promise<void> ended;
    std::future<void> endedFuture = ended.get_future();
    std::thread joiner([this, &ended] {
        server.join();
        ended.set_value();
    });
    gQuitFlag = 1;
    // Seen within a slice; the 5 s a silent client is given would end it too,
    // later than this bound.
    const bool endedInTime = endedFuture.wait_for(std::chrono::seconds(4)) == std::future_status::ready;
    if (!endedInTime) shutdown(ends[1], SHUT_WR);   // lets the thread end all the same
    joiner.join();
    gQuitFlag = 0;
    EXPECT_TRUE(endedInTime);
}

TEST_F(LiveValuesConnection, BlockIsTheValuesLittleEndianValueZeroFirst) {
    gLiveValues.Values[204] = 1.0f;
    SendPieces({"GET"});
    const std::vector<uint8_t> sent = Finish();
    ASSERT_EQ(sent.size(), kBlock);
    const uint8_t minusThree[4] = {0x00, 0x00, 0x40, 0xC0};
    EXPECT_EQ(std::memcmp(sent.data(), minusThree, 4), 0);
    float values[kLiveValueSlots];
    std::memcpy(values, sent.data(), kBlock);
    EXPECT_FLOAT_EQ(values[1], -2.75f);
    EXPECT_FLOAT_EQ(values[204], 1.0f);
    EXPECT_FLOAT_EQ(values[215], 0.25f * 215 - 3.0f);
}

TEST(LiveValuesListener, RefusesAPortInUseAndLeavesNoSocket) {
    ASSERT_EQ(OpenLiveValuesServer(0), 0) << "port 0 binds a free port";
    const int first = gLiveListenSocket;
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ASSERT_EQ(getsockname(first, reinterpret_cast<sockaddr*>(&bound), &length), 0);
    EXPECT_EQ(OpenLiveValuesServer(ntohs(bound.sin_port)), -1);
    EXPECT_EQ(gLiveListenSocket, -1);
    close(first);
}

}  // namespace
