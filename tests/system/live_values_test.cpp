#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/system/instrument_harness.h"
#include "tests/system/loopback_client.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLiveValuesPort = 8181;
constexpr size_t kBlockBytes = 864;
constexpr int kSlots = 216;

class LiveClient : public LoopbackClient {
public:
    using LoopbackClient::LoopbackClient;
    // Whatever arrives until `count` bytes are in or nothing more comes
    // within waitMs.
    std::vector<uint8_t> Receive(size_t count, int waitMs) {
        std::vector<uint8_t> all;
        uint8_t buffer[2048];
        while (all.size() < count) {
            pollfd entry{fd_, POLLIN, 0};
            if (poll(&entry, 1, waitMs) <= 0) break;
            const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            all.insert(all.end(), buffer, buffer + n);
        }
        return all;
    }
    // True once the server has closed the connection.
    bool ClosedWithin(int waitMs) {
        pollfd entry{fd_, POLLIN, 0};
        if (poll(&entry, 1, waitMs) <= 0) return false;
        uint8_t byte;
        return recv(fd_, &byte, 1, 0) <= 0;
    }
};

std::vector<float> Floats(const std::vector<uint8_t>& block) {
    std::vector<float> values(kSlots);
    std::memcpy(values.data(), block.data(), kBlockBytes);
    return values;
}

class LiveValuesSystem : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(instrument.StartAndWaitReady()); }
    void TearDown() override { EXPECT_EQ(instrument.Stop(), 0) << instrument.Log(); }
    int Port() const { return instrument.Port(kLiveValuesPort); }

    // Polls until the predicate holds on a block or the deadline passes;
    // returns the last block.
    template <typename Predicate>
    std::vector<float> PollUntil(LiveClient& client, Predicate holds) {
        std::vector<float> values;
        const auto deadline = Clock::now() + std::chrono::milliseconds(InstrumentProcess::kWaitMs);
        do {
            EXPECT_TRUE(client.Send("GET"));
            const std::vector<uint8_t> block = client.Receive(kBlockBytes, InstrumentProcess::kWaitMs);
            EXPECT_EQ(block.size(), kBlockBytes);
            if (block.size() != kBlockBytes) return values;
            values = Floats(block);
            if (holds(values)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (Clock::now() < deadline);
        return values;
    }
    InstrumentProcess instrument{"live"};
};

TEST_F(LiveValuesSystem, GetAnswersTheChannelAndLogicValues) {
    ASSERT_EQ(instrument.Command("signal A1 dc 2.5").rfind("ok", 0), 0u);
    ASSERT_EQ(instrument.Command("signal logic word 5").rfind("ok", 0), 0u);  // inputs 1 and 3
    LiveClient client(Port());
    ASSERT_TRUE(client.connected());
    const std::vector<float> values = PollUntil(client, [](const std::vector<float>& v) {
        return std::fabs(v[0] - 2.5f) < 0.05f && v[204] == 1.0f && v[206] == 1.0f;
    });
    ASSERT_EQ(values.size(), static_cast<size_t>(kSlots));
    EXPECT_NEAR(values[0], 2.5, 0.05);
    // The block is built from each tick's frame, the shown value from the
    // slow pass after it: the level is compared once the screen has it too.
    std::string shown;
    const bool settled = instrument.WaitUntil([&] {
        shown = instrument.Command("value A1");
        if (shown.rfind("ok value A1=", 0) != 0) return false;
        return std::fabs(std::stod(shown.substr(shown.find('=') + 1)) - 2.5) < 0.05;
    });
    ASSERT_TRUE(settled) << shown;
    EXPECT_NEAR(values[0], std::stod(shown.substr(shown.find('=') + 1)), 0.05);
    const float logic[12] = {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int bit = 0; bit < 12; ++bit) EXPECT_EQ(values[204 + bit], logic[bit]) << "logic input " << bit + 1;
}

TEST_F(LiveValuesSystem, RequestsInOneSendAndSplitOverTwo) {
    LiveClient client(Port());
    ASSERT_TRUE(client.connected());
    // A fresh client's window is empty: "GE" alone is no request, and "T"
    // over "GE" is none either. Each piece waits long enough to be a
    // receive of its own.
    ASSERT_TRUE(client.Send("GE"));
    EXPECT_TRUE(client.Receive(1, 500).empty());
    ASSERT_TRUE(client.Send("T"));
    EXPECT_TRUE(client.Receive(1, 500).empty());
    ASSERT_TRUE(client.Send("GETGET"));
    EXPECT_EQ(client.Receive(2 * kBlockBytes, InstrumentProcess::kWaitMs).size(), 2 * kBlockBytes);
    // The window still holds "GET": a lone "G" over it is a request again.
    ASSERT_TRUE(client.Send("G"));
    EXPECT_EQ(client.Receive(kBlockBytes, InstrumentProcess::kWaitMs).size(), kBlockBytes);
    EXPECT_TRUE(client.Receive(1, 300).empty()) << "exactly one block";
}

TEST_F(LiveValuesSystem, ASilentClientHoldsOthersOnlyUntilItsIdleLimit) {
    LiveClient silent(Port());
    ASSERT_TRUE(silent.connected());
    // The server's own idle limit is what is measured: the silent client
    // is the first to be accepted.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    LiveClient waiting(Port());
    ASSERT_TRUE(waiting.connected()) << "the second client waits in the backlog";
    ASSERT_TRUE(waiting.Send("GET"));
    const auto asked = Clock::now();
    EXPECT_EQ(waiting.Receive(kBlockBytes, 9000).size(), kBlockBytes);
    const auto waited = Clock::now() - asked;
    EXPECT_GT(waited, std::chrono::seconds(4)) << "served while the first client still held the server";
    EXPECT_LT(waited, std::chrono::seconds(9));
    EXPECT_TRUE(silent.ClosedWithin(1000)) << "the silent client is closed";
}

TEST_F(LiveValuesSystem, TheNextClientIsServedOnceTheFirstCloses) {
    {
        LiveClient first(Port());
        ASSERT_TRUE(first.Send("GET"));
        ASSERT_EQ(first.Receive(kBlockBytes, InstrumentProcess::kWaitMs).size(), kBlockBytes);
    }
    LiveClient second(Port());
    ASSERT_TRUE(second.Send("GET"));
    EXPECT_EQ(second.Receive(kBlockBytes, InstrumentProcess::kWaitMs).size(), kBlockBytes);
    // Shutting down with a client connected still ends the program cleanly
    // (checked by the fixture's stop).
}

}  // namespace
