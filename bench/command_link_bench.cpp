// The command link: commands interpreted per second for a mix of set and
// query commands, the interpreter's share of a 20 ms main-loop pass, and
// the round trip of a query from a client on loopback through the link
// threads and a pass run as the main loop runs it (mean and worst).
#include <benchmark/benchmark.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "bench/loopback_port.h"
#include "core/instrument_locks.h"
#include "platform/os/os_ports.h"
#include "platform/os/os_sync.h"
#include "remote/remote_interpreter.h"
#include "remote/remote_link.h"
#include "remote/remote_replies.h"
#include "remote/remote_services.h"
#include "core/remote_status.h"
#include "runtime/start_system.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kPassMs = 20.0;
// Five commands, two of them queries.
constexpr char kMix[] = "*SRE 12\n*SRE?\nSRQ_ENABLE 3\n*ESE 36\n*STB?\n";
constexpr int kMixCommands = 5;

uint8_t gText[kRemoteReplySize];
uint8_t gBlock[kRemoteBlockSize];

void DrainReplies() {
    RemoteReplyTake take{};
    TakeRemoteReply(gText, gBlock, &take);
}

void BM_InterpretSetQueryMix(benchmark::State& state) {
    ResetRemoteInterpreter();
    gRemoteMode = 1;
    const auto* bytes = reinterpret_cast<const uint8_t*>(kMix);
    double totalUs = 0.0;
    double worstUs = 0.0;
    for (auto _ : state) {
        AppendRemoteInput(bytes, sizeof kMix - 1);
        for (int i = 0; i < kMixCommands; ++i) {
            const auto start = Clock::now();
            ProcessRemoteCommands();
            const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
            totalUs += us;
            worstUs = std::max(worstUs, us);
        }
        DrainReplies();
    }
    const double commands = static_cast<double>(state.iterations()) * kMixCommands;
    state.SetItemsProcessed(state.iterations() * kMixCommands);
    // One command per pass: the time of one against the pass it runs in.
    state.counters["pass_share_pct"] = 100.0 * totalUs / (commands * kPassMs * 1000.0);
    state.counters["worst_command_us"] = worstUs;
    // Back to local mode: the screen benchmarks run after these in the same
    // program, and in remote mode their touches would be refused.
    gRemoteMode = 0;
}
BENCHMARK(BM_InterpretSetQueryMix)->Unit(benchmark::kMicrosecond);

// The main loop's two remote steps, once every 20 ms at most, under the
// data lock as its pass holds it.
void MainLoopPasses(std::atomic<bool>* running) {
    while (running->load()) {
        {
            OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
            ApplyPendingRemoteState();
            ProcessRemoteCommands();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(kPassMs)));
    }
}

bool ReadLine(int fd, std::string* pending) {
    char buffer[256];
    while (pending->find('\n') == std::string::npos) {
        pollfd entry{fd, POLLIN, 0};
        if (poll(&entry, 1, 5000) <= 0) return false;
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        pending->append(buffer, static_cast<size_t>(n));
    }
    pending->erase(0, pending->find('\n') + 1);
    return true;
}

// The link threads are started once and run until the program ends: they
// end on the quit flag alone and cannot be started again after it, so a
// second repetition would find no link. Each repetition connects a client
// of its own, as a lab reconnecting would.
int LinkPort() {
    static const int port = [] {
        const int free = FreeLoopbackPort();
        OsSetPortOffset(free - kRemotePort);
        ResetRemoteInterpreter();
        StartRemoteLink();
        return free;
    }();
    return port;
}


void BM_QueryRoundTripThroughTheLink(benchmark::State& state) {
    const int port = LinkPort();
    std::atomic<bool> running{true};
    std::thread passes(MainLoopPasses, &running);
    int fd = -1;
    for (int attempt = 0; attempt < 100 && (fd = ConnectLoopback(port)) < 0; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::string pending;
    // The first query waits for the replacement pause of the accept thread.
    send(fd, "*OPC?\n", 6, MSG_NOSIGNAL);
    ReadLine(fd, &pending);
    double totalMs = 0.0;
    double worstMs = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (send(fd, "*OPC?\n", 6, MSG_NOSIGNAL) != 6 || !ReadLine(fd, &pending)) {
            state.SkipWithError("no reply");
            break;
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        totalMs += ms;
        worstMs = std::max(worstMs, ms);
    }
    state.counters["mean_ms"] = totalMs / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["worst_ms"] = worstMs;
    close(fd);
    running = false;
    passes.join();
    // The pass that would return to local mode on the client's end no
    // longer runs.
    gRemoteMode = 0;
}
BENCHMARK(BM_QueryRoundTripThroughTheLink)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// A burst of connections opened and closed at once (a scanner, a script in
// a loop), then one client: the time from its connect to the answer of its
// first query. Each connection of the burst replaces the one before it, so
// the reference is the one replacement pause of the accept thread (1 s).
void BM_ClientServedAfterConnectionBurst(benchmark::State& state) {
    const int port = LinkPort();
    std::atomic<bool> running{true};
    std::thread passes(MainLoopPasses, &running);
    const int burst = static_cast<int>(state.range(0));
    double totalMs = 0.0;
    double worstMs = 0.0;
    for (auto _ : state) {
        for (int i = 0; i < burst; ++i) {
            const int brief = ConnectLoopback(port);
            if (brief >= 0) close(brief);
        }
        const auto start = Clock::now();
        const int fd = ConnectLoopback(port);
        std::string pending;
        const bool served = fd >= 0 && send(fd, "*OPC?\n", 6, MSG_NOSIGNAL) == 6 && ReadLine(fd, &pending);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (fd >= 0) close(fd);
        if (!served) {
            state.SkipWithError("the client after the burst was not served");
            break;
        }
        totalMs += ms;
        worstMs = std::max(worstMs, ms);
    }
    const double mean = totalMs / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["served_after_ms"] = mean;
    state.counters["worst_ms"] = worstMs;
    state.counters["ratio_to_pause"] = mean / 1000.0;
    running = false;
    passes.join();
    gRemoteMode = 0;
}
BENCHMARK(BM_ClientServedAfterConnectionBurst)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
