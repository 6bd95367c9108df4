// The live-values server on loopback against a plain one in the same run:
// a client sends "GET" and reads the 864-byte block, over one kept
// connection, in alternating rounds of 500. The plain server reads the
// three bytes and sends a block it holds, without waiting or copying.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "acquisition/value_blocks.h"
#include "bench/loopback_port.h"
#include "bench/server_rounds.h"
#include "remote/live_values_server.h"

namespace {

// Returns a listening socket bound to loopback only, or -1 when bind or listen fails, with the
// descriptor already closed. A backlog of one is enough, as each listener gets a single client.
// The caller closes the socket.
int Listen(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 1) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Turns off Nagle's algorithm, so a three-byte request leaves at once instead of waiting for
// earlier data to be acknowledged.
int Connect(int port) {
    const int fd = ConnectLoopback(port);
    const int yes = 1;
    if (fd >= 0) setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    return fd;
}

// TCP keeps no message boundaries, so one recv may return part of a block: 864 bytes arriving as
// 500 and then 364 take two passes. Returns false on an error or a closed peer, and the buffer may
// then be partly filled.
bool ReadAll(int fd, void* into, size_t length) {
    auto* at = static_cast<char*>(into);
    while (length > 0) {
        const ssize_t n = recv(fd, at, length, 0);
        if (n <= 0) return false;
        at += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// Takes one connection and answers until the client closes it, which makes ReadAll return false.
// The request's bytes are counted, not compared with "GET".
void ServePlainly(int listener) {
    const int client = accept(listener, nullptr, nullptr);
    if (client < 0) return;
    static LiveValuesSnapshot block;
    char request[3];
    while (ReadAll(client, request, sizeof request)) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; SIGPIPE would end the
        // whole benchmark process.
        if (send(client, &block, sizeof block, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof block)) break;
    }
    close(client);
}

void BM_LiveValuesAgainstPlainServer(benchmark::State& state) {
    const int ports[2] = {FreeLoopbackPort(), FreeLoopbackPort()};
    // Both sockets listen before the threads start, so a client may connect before its server
    // reaches accept: the system holds the connection until then.
    const int listeners[2] = {Listen(ports[0]), Listen(ports[1])};
    if (listeners[0] < 0 || listeners[1] < 0) {
        state.SkipWithError("cannot listen");
        return;
    }
    // The instrument's serving of one connection, on its own thread as it runs.
    std::thread instrument([&] {
        const int client = accept(listeners[0], nullptr, nullptr);
        if (client < 0) return;
        ServeLiveValuesConnection(client);
        close(client);
    });
    std::thread plain([&] { ServePlainly(listeners[1]); });
    const int clients[2] = {Connect(ports[0]), Connect(ports[1])};
    if (clients[0] < 0 || clients[1] < 0) state.SkipWithError("cannot connect");
    ServerRounds rounds;
    LiveValuesSnapshot block;
    for (auto _ : state) {
        for (int which = 0; which < 2; ++which) {
            const int fd = clients[which];
            if (!RunRound(rounds, which, 500, [&] {
                    return send(fd, "GET", 3, MSG_NOSIGNAL) == 3 && ReadAll(fd, &block, sizeof block);
                })) {
                state.SkipWithError("request failed");
                break;
            }
        }
    }
    // Closed before the joins: the plain server's loop ends only when its connection does, and its
    // thread would otherwise never finish.
    for (int fd : clients) {
        if (fd >= 0) close(fd);
    }
    instrument.join();
    plain.join();
    for (int fd : listeners) close(fd);
    if (rounds.requests[0] > 0 && rounds.requests[1] > 0) ReportRounds(state, rounds);
}
// Real time is used because the serving happens on other threads, outside the CPU time of this
// one. Twenty iterations of 500 requests make 10,000 for each server.
BENCHMARK(BM_LiveValuesAgainstPlainServer)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
