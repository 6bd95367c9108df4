#include <gtest/gtest.h>

#include <modbus/modbus.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/system/instrument_harness.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kModbusPort = 502;
// The server drops a client that has sent nothing for 5 s.
constexpr auto kIdleLimit = std::chrono::seconds(5);

struct ModbusClient {
    modbus_t* context = nullptr;
    explicit ModbusClient(int port) {
        context = modbus_new_tcp("127.0.0.1", port);
        modbus_set_response_timeout(context, 2, 0);
    }
    ~ModbusClient() {
        modbus_close(context);
        modbus_free(context);
    }
    bool Connect() { return modbus_connect(context) == 0; }
};

// The server may not listen yet, or may still serve an idle client: the
// client retries until a read is answered or the deadline passes.
bool ConnectAndRead(ModbusClient& client, std::chrono::milliseconds within, uint16_t* pair) {
    const auto deadline = Clock::now() + within;
    while (Clock::now() < deadline) {
        if (client.Connect() && modbus_read_input_registers(client.context, 8, 2, pair) == 2) return true;
        modbus_close(client.context);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool ReadOnceConnected(int port, std::chrono::milliseconds within, uint16_t* pair) {
    ModbusClient client(port);
    return ConnectAndRead(client, within, pair);
}

float FloatOf(const uint16_t* pair) { return std::bit_cast<float>(uint32_t{pair[0]} << 16 | pair[1]); }

double ShownValue(InstrumentProcess& instrument, const std::string& channel) {
    const std::string answer = instrument.Command("value " + channel);
    const size_t equals = answer.find('=');
    EXPECT_EQ(answer.rfind("ok value " + channel + "=", 0), 0u) << answer;
    return equals == std::string::npos ? NAN : std::stod(answer.substr(equals + 1));
}

// The local address (eight hex digits, as /proc/net/tcp writes it) of the
// IPv4 socket listening on port, or "" while none does.
std::string ListeningAddress(int port) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);  // the column heads
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        const size_t colon = local.find(':');
        constexpr const char* kListen = "0A";
        if (colon == std::string::npos || state != kListen) continue;
        if (std::stoi(local.substr(colon + 1), nullptr, 16) == port) return local.substr(0, colon);
    }
    return "";
}

class ModbusSystem : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(instrument.StartAndWaitReady()); }
    void TearDown() override { EXPECT_EQ(instrument.Stop(), 0) << instrument.Log(); }
    int Port() const { return instrument.Port(kModbusPort); }
    InstrumentProcess instrument{"modbus"};
};

TEST_F(ModbusSystem, InputRegistersCarryTheChannelValuesBigEndian) {
    ASSERT_EQ(instrument.Command("signal A1 dc 2.5").rfind("ok", 0), 0u);
    ASSERT_EQ(instrument.Command("signal A2 dc 1000").rfind("ok", 0), 0u);
    ModbusClient client(Port());
    ASSERT_TRUE(client.Connect()) << modbus_strerror(errno);

    std::vector<uint16_t> block(120);
    const auto deadline = Clock::now() + std::chrono::milliseconds(InstrumentProcess::kWaitMs);
    do {
        ASSERT_EQ(modbus_read_input_registers(client.context, 8, 120, block.data()), 120) << modbus_strerror(errno);
        // The block is rebuilt on every frame and the shown value on the
        // slow pass: both have taken the new level once they agree on it.
        if (std::fabs(FloatOf(&block[0]) - 2.5f) < 0.05f && block[2] == 0x7FFF &&
            std::fabs(ShownValue(instrument, "A1") - 2.5) < 0.05)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (Clock::now() < deadline);
    EXPECT_NEAR(FloatOf(&block[0]), ShownValue(instrument, "A1"), 0.05);
    EXPECT_NEAR(FloatOf(&block[0]), 2.5, 0.05);
    // Sign and exponent of 2.5 come first: 0x4020 0000.
    EXPECT_EQ(block[0] & 0xFF80, 0x4000) << std::hex << block[0];
    // Far out of A2's range: the pattern 0x7FFFFFFF.
    EXPECT_EQ(block[2], 0x7FFF);
    EXPECT_EQ(block[3], 0xFFFF);

    uint16_t odd[2] = {};
    ASSERT_EQ(modbus_read_input_registers(client.context, 9, 2, odd), 2);
    EXPECT_NEAR(FloatOf(odd), 2.5, 0.05) << "an odd start answers the pair of the even one below";

    // The last value, special input K4, ends at register 415.
    uint16_t last[2] = {};
    EXPECT_EQ(modbus_read_input_registers(client.context, 414, 2, last), 2) << modbus_strerror(errno);
}

TEST_F(ModbusSystem, DiscreteInputsAreTheLogicBits) {
    // Bits 0, 2 and 11 set, and bit 12, which no input serves.
    ASSERT_EQ(instrument.Command("signal logic word 6149").rfind("ok", 0), 0u);
    ModbusClient client(Port());
    ASSERT_TRUE(client.Connect()) << modbus_strerror(errno);
    const std::vector<uint8_t> expected = {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    std::vector<uint8_t> bits(12);
    const auto deadline = Clock::now() + std::chrono::milliseconds(InstrumentProcess::kWaitMs);
    do {
        ASSERT_EQ(modbus_read_input_bits(client.context, 8, 12, bits.data()), 12) << modbus_strerror(errno);
        if (bits == expected) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (Clock::now() < deadline);
    EXPECT_EQ(bits, expected);
}

TEST_F(ModbusSystem, EachRequestIsAnsweredOrGetsItsException) {
    ModbusClient client(Port());
    ASSERT_TRUE(client.Connect()) << modbus_strerror(errno);
    constexpr int kAnswered = 0;
    constexpr int kFunction = MODBUS_EXCEPTION_ILLEGAL_FUNCTION;
    constexpr int kAddress = MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS;
    constexpr int kValue = MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE;
    struct Case {
        uint8_t function;
        uint16_t address, quantity;
        int exception;
    };
    const Case cases[] = {
        // The served tables, up to the largest quantity one read may carry.
        {4, 8, 2, kAnswered}, {4, 8, 125, kAnswered}, {4, 291, 125, kAnswered}, {4, 415, 1, kAnswered},
        {2, 8, 12, kAnswered}, {2, 19, 1, kAnswered},
        // Coils and holding registers are not served, nor any write.
        {1, 8, 2, kFunction}, {3, 8, 2, kFunction}, {6, 8, 1, kFunction},
        // A valid quantity reaching outside the served tables.
        {4, 7, 2, kAddress}, {4, 416, 1, kAddress}, {4, 400, 20, kAddress}, {4, 292, 125, kAddress},
        {2, 7, 2, kAddress}, {2, 15, 6, kAddress}, {2, 8, 2000, kAddress},
        // A quantity no read may carry, wherever it starts.
        {4, 8, 416, kValue}, {4, 8, 126, kValue}, {4, 8, 0, kValue}, {4, 7, 0, kValue}, {4, 416, 126, kValue},
        {2, 8, 0, kValue}, {2, 8, 2001, kValue}, {2, 21, 2001, kValue},
    };
    for (const Case& c : cases) {
        // Sent raw: libmodbus's read calls refuse a quantity above the limit
        // themselves, before anything reaches the server.
        const uint8_t request[] = {0xFF, c.function, uint8_t(c.address >> 8), uint8_t(c.address),
                                   uint8_t(c.quantity >> 8), uint8_t(c.quantity)};
        uint8_t answer[MODBUS_TCP_MAX_ADU_LENGTH];
        const std::string what = std::to_string(c.function) + " at " + std::to_string(c.address) + " x " +
                                 std::to_string(c.quantity);
        ASSERT_GT(modbus_send_raw_request(client.context, request, sizeof request), 0) << what;
        ASSERT_GE(modbus_receive_confirmation(client.context, answer), 9) << what << ": " << modbus_strerror(errno);
        if (c.exception == kAnswered) {
            EXPECT_EQ(answer[7], c.function) << what;
            EXPECT_EQ(answer[8], c.function == 4 ? 2 * c.quantity : (c.quantity + 7) / 8) << what << ": byte count";
        } else {
            EXPECT_EQ(answer[7], c.function | 0x80) << what;
            EXPECT_EQ(answer[8], c.exception) << what;
        }
    }

    // A function code libmodbus's client has no call for.
    const uint8_t unknown[] = {0xFF, 0x41};
    ASSERT_GT(modbus_send_raw_request(client.context, unknown, sizeof unknown), 0);
    uint8_t answer[MODBUS_TCP_MAX_ADU_LENGTH];
    ASSERT_EQ(modbus_receive_confirmation(client.context, answer), 9) << modbus_strerror(errno);
    EXPECT_EQ(answer[7], 0xC1) << "the function code with the exception bit";
    EXPECT_EQ(answer[8], MODBUS_EXCEPTION_ILLEGAL_FUNCTION);

    uint16_t pair[2];
    EXPECT_EQ(modbus_read_input_registers(client.context, 8, 2, pair), 2) << "the connection survives its exceptions";
}

TEST_F(ModbusSystem, ListensOnEveryAddress) {
    std::string address;
    const auto deadline = Clock::now() + std::chrono::milliseconds(InstrumentProcess::kWaitMs);
    while ((address = ListeningAddress(Port())).empty() && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(address, "00000000") << "INADDR_ANY, as the HTTP and live-values servers listen";
}

TEST_F(ModbusSystem, ClientsAreServedOneAfterAnother) {
    {
        ModbusClient first(Port());
        ASSERT_TRUE(first.Connect()) << modbus_strerror(errno);
        uint16_t pair[2];
        ASSERT_EQ(modbus_read_input_registers(first.context, 8, 2, pair), 2);
    }
    uint16_t pair[2];
    EXPECT_TRUE(ReadOnceConnected(Port(), std::chrono::milliseconds(InstrumentProcess::kWaitMs), pair)) << "after the first client left";

    // A served client that then says nothing holds the server for the idle
    // limit at most; a later client is then served.
    ModbusClient idle(Port());
    ASSERT_TRUE(ConnectAndRead(idle, std::chrono::milliseconds(InstrumentProcess::kWaitMs), pair));
    const auto lastRequest = Clock::now();
    ASSERT_TRUE(ReadOnceConnected(Port(), kIdleLimit + std::chrono::seconds(4), pair));
    EXPECT_GE(Clock::now() - lastRequest, kIdleLimit - std::chrono::milliseconds(500))
        << "the idle client was not the one being served";
    EXPECT_EQ(modbus_read_input_registers(idle.context, 8, 2, pair), -1) << "the server ended the idle client";

    // A connection that never sends is dropped the same way, queued or served.
    int silent = -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(Port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool connected = false;
    for (InstrumentProcess::Deadline until; until.Pending() && !connected;) {
        if (silent >= 0) close(silent);
        silent = socket(AF_INET, SOCK_STREAM, 0);
        connected = connect(silent, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (!connected) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(connected);
    EXPECT_TRUE(ReadOnceConnected(Port(), kIdleLimit + std::chrono::seconds(4), pair));
    timeval wait{2, 0};
    setsockopt(silent, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    char byte = 0;
    const ssize_t got = recv(silent, &byte, 1, 0);
    // Closed when it was served, reset when it was still queued.
    EXPECT_TRUE(got == 0 || (got < 0 && errno == ECONNRESET)) << "the server kept the silent client: " << got;
    close(silent);

    // A client still connected does not hold up the shutdown (TearDown).
    ModbusClient last(Port());
    EXPECT_TRUE(ConnectAndRead(last, std::chrono::milliseconds(InstrumentProcess::kWaitMs), pair));
}

// Many masters open a connection per poll. The listener stays open
// between clients, so each poll is answered on its first connection, with no
// retry, however close the next one follows.
TEST_F(ModbusSystem, BackToBackConnectionsAreEachAnswered) {
    uint16_t pair[2];
    ASSERT_TRUE(ReadOnceConnected(Port(), std::chrono::milliseconds(InstrumentProcess::kWaitMs), pair)) << "the server never answered";
    constexpr int kPolls = 200;
    int answered = 0;
    for (int i = 0; i < kPolls; ++i) {
        ModbusClient client(Port());
        modbus_set_response_timeout(client.context, 10, 0);
        if (client.Connect() && modbus_read_input_registers(client.context, 8, 2, pair) == 2) ++answered;
    }
    EXPECT_EQ(answered, kPolls);
}

// A client that connects while another is served waits in the listener's
// queue and is served as soon as the first one leaves.
TEST_F(ModbusSystem, WaitingClientIsServedWhenTheCurrentOneLeaves) {
    uint16_t pair[2];
    auto first = std::make_unique<ModbusClient>(Port());
    ASSERT_TRUE(ConnectAndRead(*first, std::chrono::milliseconds(InstrumentProcess::kWaitMs), pair));
    ModbusClient second(Port());
    modbus_set_response_timeout(second.context, 20, 0);
    ASSERT_TRUE(second.Connect()) << modbus_strerror(errno);
    // The second's request is sent before the first leaves, so it waits
    // in the queue whatever the machine's pace; its answer comes after.
    const uint8_t request[] = {MODBUS_TCP_SLAVE, MODBUS_FC_READ_INPUT_REGISTERS, 0, 8, 0, 2};
    ASSERT_EQ(modbus_send_raw_request(second.context, request, sizeof request), 12) << modbus_strerror(errno);
    first.reset();
    uint8_t answer[MODBUS_TCP_MAX_ADU_LENGTH];
    const int length = modbus_receive_confirmation(second.context, answer);
    const int header = modbus_get_header_length(second.context);
    ASSERT_EQ(length, header + 6) << modbus_strerror(errno);
    EXPECT_EQ(answer[header], MODBUS_FC_READ_INPUT_REGISTERS);
    EXPECT_EQ(answer[header + 1], 4) << "two registers";
}

}  // namespace
