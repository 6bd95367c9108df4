// Load on the Modbus server from a client on loopback: function 4 reading
// 120 registers (60 values) over one kept connection, the server running in
// this process on its own thread as the instrument runs it. The time per
// iteration is the latency of one request; items per second the request rate.
#include <benchmark/benchmark.h>
#include <modbus/modbus.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "acquisition/value_blocks.h"
#include "bench/loopback_port.h"
#include "core/setup_record.h"
#include "platform/os/os_ports.h"
#include "remote/remote_services.h"

namespace {

void BM_ModbusReadInputRegisters120(benchmark::State& state) {
    OsSetPortOffset(0);
    gSetup.ModbusPort = static_cast<uint32_t>(FreeLoopbackPort());
    for (int k = 0; k < kModbusValueSlots; ++k) gModbusValues.Values[k] = 0.5f * k;
    gModbusStopFlag = 0;
    std::thread server([] { ModbusServerThread(nullptr); });

    modbus_t* client = modbus_new_tcp("127.0.0.1", static_cast<int>(gSetup.ModbusPort));
    modbus_set_response_timeout(client, 2, 0);
    for (int attempt = 0; attempt < 100 && modbus_connect(client) != 0; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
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

}  // namespace
