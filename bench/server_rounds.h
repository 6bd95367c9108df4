#pragma once

// Two servers answering the same requests on loopback, measured in
// alternating rounds in one run: the time of a request and the server's CPU
// time a request (the process's CPU time less the asking thread's), each
// against the reference's.

#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <functional>

struct ServerRounds {
    double seconds[2] = {};
    double serverCpu[2] = {};
    long requests[2] = {};
};

inline double CpuSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// One round of `count` requests to server `which` (0 the instrument's, 1
// the reference); false when a request failed.
inline bool RunRound(ServerRounds& rounds, int which, int count, const std::function<bool()>& request) {
    const double process = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID), asking = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        if (!request()) return false;
    }
    rounds.seconds[which] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double askingCpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - asking;
    rounds.serverCpu[which] += CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process - askingCpu;
    rounds.requests[which] += count;
    return true;
}

inline void ReportRounds(benchmark::State& state, const ServerRounds& rounds) {
    const double us[2] = {1e6 * rounds.seconds[0] / rounds.requests[0], 1e6 * rounds.seconds[1] / rounds.requests[1]};
    const double cpu[2] = {1e6 * rounds.serverCpu[0] / rounds.requests[0],
                           1e6 * rounds.serverCpu[1] / rounds.requests[1]};
    state.counters["request_us"] = us[0];
    state.counters["reference_request_us"] = us[1];
    state.counters["rate_of_reference"] = us[1] / us[0];
    state.counters["server_cpu_us"] = cpu[0];
    state.counters["reference_server_cpu_us"] = cpu[1];
    state.counters["cpu_to_reference"] = cpu[0] / cpu[1];
}
