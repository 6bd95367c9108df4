#pragma once

// The share of the 5 ms tick that per-record work takes at the highest
// record rate: 5 records a tick at 1000 records a second, 200 in a pass that
// catches up.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

using BenchClock = std::chrono::steady_clock;

inline void ReportTickShare(benchmark::State& state, int64_t records, BenchClock::time_point start) {
    constexpr double kTickSeconds = 0.005;
    constexpr double kRecordsPerTick = 5;
    constexpr double kRecordsPerPassLimit = 200;
    const double seconds = std::chrono::duration<double>(BenchClock::now() - start).count();
    const double perRecord = seconds / static_cast<double>(records);
    state.SetItemsProcessed(records);
    state.counters["ns_per_record"] = 1e9 * perRecord;
    state.counters["tick_pct_5_records"] = 100.0 * kRecordsPerTick * perRecord / kTickSeconds;
    state.counters["tick_pct_200_records"] = 100.0 * kRecordsPerPassLimit * perRecord / kTickSeconds;
}
