// Load on the HTTP service from a client on loopback: `GET values`, one
// connection per request as the service answers them, the service running
// in this process on its own thread as the instrument runs it. The time per
// iteration is the latency of one request (connect, request, the whole
// answer, close); items per second the request rate; server_cpu_us the CPU
// time the serving thread spends on one request. Every value moves between
// two requests, as on a running instrument, so that none is printed from a
// short text like "-10.0".
//
// BM_RestStaticReference serves one answer of the service, built once, with
// the same socket steps (wait, accept, receive the head, bounded send, half
// close and drain): its cost is the sockets' own. When it ran first, the
// service's CPU per request is also given as a multiple of its
// (cpu_x_reference), and the service's request rate as a share of its
// (rate_of_reference).
//
// BM_RestValuesAgainstStaticReference runs the two servers side by side and
// asks them in alternating rounds of 100 requests, so that both see the same
// load of the machine: the counters of bench/server_rounds.h.
#include <benchmark/benchmark.h>

#include <jansson.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include "acquisition/frame_records.h"
#include "acquisition/sample_fifo.h"
#include "bench/loopback_port.h"
#include "bench/server_rounds.h"
#include "core/channel_scale.h"
#include "core/instrument_locks.h"
#include "platform/os/os_ports.h"
#include "platform/os/os_sync.h"
#include "remote/rest_endpoints.h"
#include "remote/rest_service.h"
#include "remote/server_sockets.h"

namespace {

// The service's bounds on a send and on each receive.
constexpr int kSendLimitMs = 5000;
constexpr int kReceiveWaitMs = 500;

struct LoadFigures {
    double cpuSeconds = 0;  // of the serving thread, per request
    double seconds = 0;     // wall time per request
};
LoadFigures gReference;

void PrepareInstrument() {
    OsSetPortOffset(0);
    for (int c = 0; c < 244; ++c) {
        gScaleBottom[c] = -10.0f;
        gScaleTop[c] = 10.0f;
        gCodeScale[c] = 20.0f / 65536.0f;
        gCodeOffset[c] = 32768.0f;
    }
}

// Distinct codes on every channel and logic input, new on every call.
void MoveValues() {
    static uint32_t step = 0;
    ++step;
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    for (int c = 0; c < 204; ++c) gRawFrame[c] = static_cast<uint16_t>(1000 + 251 * c + 7 * step);
    for (int c = 204; c < 244; ++c) gChannelValues[c] = static_cast<uint16_t>(3000 + 509 * c + 11 * step);
    gRawFrame[kLogicWordIndex] = static_cast<uint16_t>(step);
}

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

double ThreadCpuSeconds(std::thread& thread) {
    clockid_t clock;
    timespec now{};
    if (pthread_getcpuclockid(thread.native_handle(), &clock) != 0 || clock_gettime(clock, &now) != 0) return 0;
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Requests against the server that serve() runs on its own thread until the
// quit flag; the figures per request.
template <typename Serve>
LoadFigures RunLoad(benchmark::State& state, int port, Serve serve) {
    std::thread server(serve);
    size_t bytes = 0;
    const double cpuStart = ThreadCpuSeconds(server);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        MoveValues();
        const size_t got = GetValues(port);
        if (got == 0) {
            state.SkipWithError("request failed");
            break;
        }
        bytes += got;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = ThreadCpuSeconds(server) - cpuStart;
    // The servers end on the quit flag only; cleared again for the other
    // benchmarks of this program.
    gQuitFlag = 1;
    server.join();
    gQuitFlag = 0;
    const double requests = static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["server_cpu_us"] = 1e6 * cpu / requests;
    return {cpu / requests, seconds / requests};
}

// The answer the service gives now, built once.
std::string ValuesAnswer() {
    json_t* root = BuildValuesJson();
    char* body = json_dumps(root, 0);
    json_decref(root);
    char head[512];
    const size_t length = BuildHttpResponseHead(kRestOk, strlen(body), head, sizeof head, kHttpTextBody, nullptr);
    std::string answer(head, length);
    answer += body;
    free(body);
    return answer;
}

void ServeStaticAnswer(int listener, const std::string& answer) {
    while (!QuitRequested()) {
        if (!WaitSocketReady(listener, POLLIN, 1 << 30)) continue;
        const int client = accept(listener, nullptr, nullptr);
        if (client < 0) continue;
        char head[kRestRequestBufferSize];
        size_t received = 0;
        while (received < sizeof head && WaitSocketReady(client, POLLIN, kReceiveWaitMs)) {
            const ssize_t n = recv(client, head + received, sizeof head - received, MSG_DONTWAIT);
            if (n <= 0) break;
            received += static_cast<size_t>(n);
            if (memmem(head, received, "\r\n\r\n", 4) != nullptr) break;
        }
        SendAllWithin(client, answer.data(), answer.size(), kSendLimitMs);
        shutdown(client, SHUT_WR);
        while (WaitSocketReady(client, POLLIN, kReceiveWaitMs) && recv(client, head, sizeof head, MSG_DONTWAIT) > 0) {
        }
        close(client);
    }
}

void BM_RestStaticReference(benchmark::State& state) {
    PrepareInstrument();
    MoveValues();
    const std::string answer = ValuesAnswer();
    const int port = FreeLoopbackPort();
    const int listener = OpenTcpListener(port, 1, kReceiveWaitMs);
    if (listener < 0) {
        state.SkipWithError("no listener");
        return;
    }
    gReference = RunLoad(state, port, [listener, &answer] { ServeStaticAnswer(listener, answer); });
    close(listener);
}
BENCHMARK(BM_RestStaticReference)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_RestGetValues(benchmark::State& state) {
    PrepareInstrument();
    const int port = FreeLoopbackPort();
    if (OpenRestListener(port) != 0) {
        state.SkipWithError("no listener");
        return;
    }
    const LoadFigures figures = RunLoad(state, port, [] { RestServerThread(nullptr); });
    if (gReference.cpuSeconds > 0) {
        state.counters["cpu_x_reference"] = figures.cpuSeconds / gReference.cpuSeconds;
        state.counters["rate_of_reference"] = gReference.seconds / figures.seconds;
    }
    close(gRestListenSocket);
    gRestListenSocket = -1;
}
BENCHMARK(BM_RestGetValues)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

void BM_RestValuesAgainstStaticReference(benchmark::State& state) {
    PrepareInstrument();
    MoveValues();
    const std::string answer = ValuesAnswer();
    const int ports[2] = {FreeLoopbackPort(), FreeLoopbackPort()};
    const int referenceListener = OpenTcpListener(ports[1], 1, kReceiveWaitMs);
    if (OpenRestListener(ports[0]) != 0 || referenceListener < 0) {
        state.SkipWithError("no listener");
        return;
    }
    std::thread instrument([] { RestServerThread(nullptr); });
    std::thread reference([referenceListener, &answer] { ServeStaticAnswer(referenceListener, answer); });
    ServerRounds rounds;
    for (auto _ : state) {
        for (int which = 0; which < 2; ++which) {
            const int port = ports[which];
            if (!RunRound(rounds, which, 100, [port] {
                    MoveValues();
                    return GetValues(port) > 0;
                })) {
                state.SkipWithError(which == 0 ? "request failed" : "reference request failed");
                break;
            }
        }
    }
    gQuitFlag = 1;
    instrument.join();
    reference.join();
    gQuitFlag = 0;
    close(referenceListener);
    close(gRestListenSocket);
    gRestListenSocket = -1;
    if (rounds.requests[0] > 0 && rounds.requests[1] > 0) ReportRounds(state, rounds);
}
BENCHMARK(BM_RestValuesAgainstStaticReference)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
