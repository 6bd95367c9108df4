// Load on the Modbus server from a client on loopback: function 4 reading
// 120 registers (60 values) over one kept connection, the server running in
// this process on its own thread as the instrument runs it. The time per
// iteration is the latency of one request; items per second the request rate.
#include <benchmark/benchmark.h>
#include <modbus/modbus.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "acquisition/value_blocks.h"
#include "bench/loopback_port.h"
#include "bench/server_rounds.h"
#include "core/setup_record.h"
#include "platform/os/os_ports.h"
#include "remote/remote_services.h"

namespace {

// A client of the server on loopback, once its listener is there.
modbus_t* ConnectedClient(int port) {
    modbus_t* client = modbus_new_tcp("127.0.0.1", port);
    modbus_set_response_timeout(client, 2, 0);
    for (int attempt = 0; attempt < 100 && modbus_connect(client) != 0; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return client;
}

// The instrument's server on a free loopback port, on its own thread.
std::thread StartModbusServer() {
    OsSetPortOffset(0);
    gSetup.ModbusPort = static_cast<uint32_t>(FreeLoopbackPort());
    for (int k = 0; k < kModbusValueSlots; ++k) gModbusValues.Values[k] = 0.5f * k;
    gModbusStopFlag = 0;
    return std::thread([] { ModbusServerThread(nullptr); });
}

void BM_ModbusReadInputRegisters120(benchmark::State& state) {
    std::thread server = StartModbusServer();

    modbus_t* client = ConnectedClient(static_cast<int>(gSetup.ModbusPort));
    uint16_t registers[120];
    for (auto _ : state) {
        if (modbus_read_input_registers(client, 8, 120, registers) != 120) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(registers);
    }
    state.SetItemsProcessed(state.iterations());
    modbus_close(client);
    modbus_free(client);
    gModbusStopFlag = 1;
    CloseModbusListener();
    server.join();
}
BENCHMARK(BM_ModbusReadInputRegisters120)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Masters that open a connection per poll: 1,000 connections back to back,
// one read of A1 each and no retry. The share of polls answered, and the
// time of one connect-read-close.
void BM_ModbusConnectionPerPoll(benchmark::State& state) {
    OsSetPortOffset(0);
    gSetup.ModbusPort = static_cast<uint32_t>(FreeLoopbackPort());
    gModbusStopFlag = 0;
    std::thread server([] { ModbusServerThread(nullptr); });
    // The first connection waits for the listener.
    {
        modbus_t* first = modbus_new_tcp("127.0.0.1", static_cast<int>(gSetup.ModbusPort));
        for (int attempt = 0; attempt < 100 && modbus_connect(first) != 0; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        modbus_close(first);
        modbus_free(first);
    }
    int64_t answered = 0;
    uint16_t pair[2];
    for (auto _ : state) {
        modbus_t* client = modbus_new_tcp("127.0.0.1", static_cast<int>(gSetup.ModbusPort));
        modbus_set_response_timeout(client, 2, 0);
        if (modbus_connect(client) == 0 && modbus_read_input_registers(client, 8, 2, pair) == 2) ++answered;
        modbus_close(client);
        modbus_free(client);
    }
    state.counters["answered_pct"] = 100.0 * static_cast<double>(answered) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
    gModbusStopFlag = 1;
    CloseModbusListener();
    server.join();
}
BENCHMARK(BM_ModbusConnectionPerPoll)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(1000);

// libmodbus's own server answering the same read: a mapping of the same
// registers, modbus_receive and modbus_reply on one connection.
class LibmodbusServer {
public:
    explicit LibmodbusServer(int port) : context_(modbus_new_tcp("127.0.0.1", port)) {
        map_ = modbus_mapping_new(0, 0, 0, 128);
        for (int r = 0; r < 128; ++r) map_->tab_input_registers[r] = static_cast<uint16_t>(r * 257);
        listener_ = modbus_tcp_listen(context_, 1);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LibmodbusServer() {
        thread_.join();
        if (listener_ >= 0) close(listener_);
        modbus_mapping_free(map_);
        modbus_free(context_);
    }

private:
    void Serve() {
        if (modbus_tcp_accept(context_, &listener_) < 0) return;
        uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
        for (;;) {
            const int length = modbus_receive(context_, query);
            if (length < 0) break;  // the client closed
            if (length > 0) modbus_reply(context_, query, length, map_);
        }
        modbus_close(context_);
    }
    modbus_t* context_;
    modbus_mapping_t* map_ = nullptr;
    int listener_ = -1;
    std::thread thread_;
};

// The instrument's server and libmodbus's own, the same read of 120
// registers over one kept connection each, in alternating rounds of 200.
void BM_ModbusAgainstLibmodbusServer(benchmark::State& state) {
    std::thread server = StartModbusServer();
    const int referencePort = FreeLoopbackPort();
    ServerRounds rounds;
    {
        LibmodbusServer reference(referencePort);
        modbus_t* clients[2] = {ConnectedClient(static_cast<int>(gSetup.ModbusPort)), ConnectedClient(referencePort)};
        uint16_t registers[120];
        for (auto _ : state) {
            for (int which = 0; which < 2; ++which) {
                modbus_t* client = clients[which];
                if (!RunRound(rounds, which, 200,
                              [&] { return modbus_read_input_registers(client, 8, 120, registers) == 120; })) {
                    state.SkipWithError(which == 0 ? "read failed" : "reference read failed");
                    break;
                }
            }
        }
        for (modbus_t* client : clients) {
            modbus_close(client);
            modbus_free(client);
        }
    }
    if (rounds.requests[0] > 0 && rounds.requests[1] > 0) ReportRounds(state, rounds);
    gModbusStopFlag = 1;
    CloseModbusListener();
    server.join();
}
BENCHMARK(BM_ModbusAgainstLibmodbusServer)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
