// Load on the HTTP service from a client on loopback: `GET values`, one
// connection per request as the service answers them, the service running
// in this process on its own thread as the instrument runs it. The time per
// iteration is the latency of one request (connect, request, the whole
// answer, close); items per second the request rate.
#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>

#include "bench/loopback_port.h"
#include "core/channel_scale.h"
#include "platform/os/os_ports.h"
#include "platform/os/os_sync.h"
#include "remote/rest_service.h"
#include "runtime/program_entry.h"
#include "runtime/start_system.h"

namespace {

// One request on a connection of its own; the size of the answer, 0 on a
// failure.
size_t GetValues(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    size_t total = 0;
    static const char kRequest[] = "GET /values HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n\r\n";
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        send(fd, kRequest, sizeof kRequest - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof kRequest - 1)) {
        char buffer[65536];
        for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) total += static_cast<size_t>(n);
    }
    close(fd);
    return total;
}

void BM_RestGetValues(benchmark::State& state) {
    OsSetPortOffset(0);
    if (gDataMutex == nullptr) gDataMutex = OsCreateMutex();
    for (int c = 0; c < 244; ++c) {
        gScaleBottom[c] = -10.0f;
        gScaleTop[c] = 10.0f;
        gCodeScale[c] = 20.0f / 65536.0f;
        gCodeOffset[c] = 32768.0f;
    }
    const int port = FreeLoopbackPort();
    if (OpenRestListener(port) != 0) {
        state.SkipWithError("no listener");
        return;
    }
    std::thread server([] { RestServerThread(nullptr); });
    size_t bytes = 0;
    for (auto _ : state) {
        const size_t got = GetValues(port);
        if (got == 0) {
            state.SkipWithError("request failed");
            break;
        }
        bytes += got;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    // The service thread ends on the quit flag only; cleared again for the
    // other benchmarks of this program.
    gQuitFlag = 1;
    server.join();
    gQuitFlag = 0;
    close(gRestListenSocket);
    gRestListenSocket = -1;
}
BENCHMARK(BM_RestGetValues)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
