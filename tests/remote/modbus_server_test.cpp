#include "remote/modbus_server.h"

#include <gtest/gtest.h>
#include <modbus/modbus.h>
#include <sys/socket.h>
#include <unistd.h>

#include <poll.h>

#include <bit>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "acquisition/value_blocks.h"
#include "core/instrument_locks.h"
#include "core/setup_record.h"
#include "platform/os/os_ports.h"
#include "remote/remote_services.h"
#include "support/port_lease.h"

namespace {

// A server context whose replies land on the other end of a socket pair.
class ModbusRequests : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        context = modbus_new_tcp("127.0.0.1", 502);
        modbus_set_socket(context, ends[0]);
        map = modbus_mapping_new(56, 20, 110, 417);
        std::memset(&gModbusValues, 0, sizeof gModbusValues);
        for (int k = 0; k < kModbusValueSlots; ++k) gModbusValues.Values[k] = 1.5f + k;
        gModbusValues.Values[3] = std::bit_cast<float>(kInvalidValueBits);
        gModbusValues.LogicLow = 0x01;   // bit 0
        gModbusValues.LogicHigh = 0x08;  // bit 11
    }
    void TearDown() override {
        modbus_mapping_free(map);
        modbus_free(context);
        close(ends[0]);
        close(ends[1]);
    }

    // Sends one request (function, address, count) and returns the reply's
    // bytes after the MBAP header.
    std::vector<uint8_t> Ask(uint8_t function, uint16_t address, uint16_t count) {
        const uint8_t query[] = {0x12, 0x34, 0, 0, 0, 6, 0xFF, function,
                                 uint8_t(address >> 8), uint8_t(address), uint8_t(count >> 8), uint8_t(count)};
        return Answer(query, sizeof query);
    }
    std::vector<uint8_t> Answer(const uint8_t* query, int length) {
        const int sent = AnswerModbusRequest(context, map, query, length, modbus_get_header_length(context));
        if (sent <= 7) return {};
        std::vector<uint8_t> reply(static_cast<size_t>(sent));
        EXPECT_EQ(read(ends[1], reply.data(), reply.size()), sent);
        return {reply.begin() + 7, reply.end()};
    }
    static uint32_t Pattern(float value) { return std::bit_cast<uint32_t>(value); }

    int ends[2] = {-1, -1};
    modbus_t* context = nullptr;
    modbus_mapping_t* map = nullptr;
};

TEST_F(ModbusRequests, RefusedRequestsGetTheirException) {
    struct Case {
        uint8_t function;
        uint16_t address, count;
        uint8_t exception;
    };
    const Case cases[] = {
        {3, 8, 2, 1},   {6, 8, 1, 1},    {1, 8, 1, 1},   {16, 8, 2, 1},  {0x41, 0, 0, 1},
        {4, 7, 2, 2},   {4, 416, 1, 2},  {4, 415, 2, 2}, {4, 300, 120, 2}, {4, 292, 125, 2},
        {2, 7, 1, 2},   {2, 20, 1, 2},   {2, 15, 6, 2},  {2, 8, 2000, 2},
        // Beyond what one Modbus read may carry, inside the tables or not:
        // the quantity is judged before the address.
        {4, 8, 126, 3}, {4, 8, 408, 3}, {4, 8, 416, 3}, {4, 8, 0, 3}, {4, 7, 0, 3}, {4, 0xFFFF, 0xFFFF, 3},
        {2, 8, 0, 3},   {2, 8, 2001, 3}, {2, 20, 0, 3},  {2, 8, 0xFFFF, 3},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> reply = Ask(c.function, c.address, c.count);
        ASSERT_EQ(reply.size(), 2u) << int(c.function) << " at " << c.address << " x " << c.count;
        EXPECT_EQ(reply[0], c.function | 0x80);
        EXPECT_EQ(reply[1], c.exception) << int(c.function) << " at " << c.address << " x " << c.count;
    }
}

// A code with the high bit set keeps it: libmodbus's own exception reply
// would add 0x80 in a byte and answer 0x81 as if function 1 had succeeded.
TEST_F(ModbusRequests, UnknownHighFunctionCodesAreIllegalFunctions) {
    for (int function : {0x80, 0x81, 0x84, 0x90, 0xFF}) {
        const uint8_t query[] = {0x12, 0x34, 0, 0, 0, 6, 0x11, uint8_t(function), 0, 8, 0, 2};
        const int sent = AnswerModbusRequest(context, map, query, sizeof query, modbus_get_header_length(context));
        ASSERT_EQ(sent, 9) << function;
        std::vector<uint8_t> reply(9);
        ASSERT_EQ(read(ends[1], reply.data(), reply.size()), 9) << function;
        const std::vector<uint8_t> expected = {0x12, 0x34, 0, 0, 0, 3, 0x11, uint8_t(function), 1};
        EXPECT_EQ(reply, expected) << function;
    }
}

TEST_F(ModbusRequests, InputRegistersHoldEachValueHighHalfFirst) {
    const std::vector<uint8_t> first = Ask(4, 8, 8);
    ASSERT_EQ(first.size(), 2u + 16);
    EXPECT_EQ(first[1], 16);  // byte count
    for (int k = 0; k < 4; ++k) {
        const uint32_t expected = k == 3 ? kInvalidValueBits : Pattern(1.5f + k);
        const uint8_t* bytes = &first[2 + 4 * k];
        EXPECT_EQ(uint32_t(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3], expected) << k;
    }
    // An odd start answers the pair of the even one below; the last pair is K4.
    const std::vector<uint8_t> odd = Ask(4, 9, 2);
    EXPECT_EQ(std::vector<uint8_t>(odd.begin() + 2, odd.end()), std::vector<uint8_t>(first.begin() + 2, first.begin() + 6));
    const std::vector<uint8_t> last = Ask(4, 414, 2);
    ASSERT_EQ(last.size(), 6u);
    EXPECT_EQ(uint32_t(last[2]) << 24 | last[3] << 16 | last[4] << 8 | last[5], Pattern(1.5f + 203));
}

TEST_F(ModbusRequests, DiscreteInputsFollowTheLogicWord) {
    const std::vector<uint8_t> reply = Ask(2, 8, 12);
    ASSERT_EQ(reply.size(), 4u);
    EXPECT_EQ(reply[2], 0x01);  // inputs 8..15: bit 0
    EXPECT_EQ(reply[3], 0x08);  // inputs 16..19: bit 11
}

TEST_F(ModbusRequests, ATruncatedRequestIsNotAnswered) {
    const uint8_t query[] = {0x12, 0x34, 0, 0, 0, 6, 0xFF, 4, 0, 8};
    for (int length : {0, 7, 8, 10}) EXPECT_TRUE(Answer(query, length).empty()) << length;
}

// ---- The server thread on a port of its own; the test is its client.

// A stop of the server, or the instrument's shutdown, ends the connection of
// a client waiting between two requests at once: before the 5 s a silent
// client is given would end it.
TEST(ModbusServerThread, AStopOrTheShutdownEndsAWaitingClientAtOnce) {
    struct Case {
        const char* what;
        void (*stop)();
    };
    const Case cases[] = {
        {"the server's stop", [] { StopModbusServer(); }},
        {"the instrument's shutdown", [] {
             gQuitFlag = 1;
             NetworkShutdownHook();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PortLease lease({502});
        OsSetPortOffset(lease.offset());
        gSetup.ModbusPort = 502;
        gModbusStopFlag = 0;
        std::thread server([] { ModbusServerThread(nullptr); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (gModbusListenSocket <= 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        modbus_t* client = modbus_new_tcp("127.0.0.1", lease.Port(502));
        uint16_t pair[2] = {};
        const bool served = modbus_connect(client) == 0 && modbus_read_input_registers(client, 8, 2, pair) == 2;
        EXPECT_TRUE(served);
        c.stop();
        pollfd entry{modbus_get_socket(client), POLLIN, 0};
        char byte = 0;
        const bool ended = served && poll(&entry, 1, 4000) == 1 && recv(entry.fd, &byte, 1, 0) == 0;
        EXPECT_TRUE(ended);
        modbus_close(client);
        modbus_free(client);
        server.join();
        gQuitFlag = 0;
    }
}

}  // namespace
