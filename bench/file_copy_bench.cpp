// A 100 MB copy from the SD card to the USB key through the stepped copy of
// the main loop, beside a plain read-and-write copy of the same file on the
// same disk in the same run; and the longest single step against the 20 ms
// a main-loop pass may take.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/tick_share.h"
#include "core/saved_state.h"
#include "platform/fs/instrument_fs.h"
#include "storage/file_copy.h"
#include "core/file_layer.h"

namespace {

namespace fs = std::filesystem;

// Decimal megabytes, to agree with the division by 1e6 in the MB/s counters.
constexpr size_t kCopyBytes = 100u * 1000u * 1000u;
constexpr double kMainLoopPassMs = 20.0;

// Owns a temporary directory that stands in for the instrument's media and holds the source file;
// the destructor deletes it with everything in it. If the directory cannot be made, base_ stays
// empty and nothing is deleted.
class CopyRoot {
public:
    CopyRoot() {
        // mkdtemp needs the six X at the end and overwrites them in place, hence the writable
        // string.
        std::string pattern = (fs::temp_directory_path() / "qes_copy_bench_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return;
        base_ = pattern;
        for (const char* medium : {"FlashDisk", "SD card", "USB HD"}) fs::create_directories(base_ / medium);
        FsSetRoot(base_.string());
        std::vector<char> block(1 << 20);
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 13);
        std::ofstream out(base_ / "SD card" / "big.bin", std::ios::binary);
        // The last block is cut to fit: 95 full blocks of 1048576 bytes leave 385280 for the 96th.
        for (size_t done = 0; done < kCopyBytes; done += block.size()) {
            out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), kCopyBytes - done)));
        }
    }
    ~CopyRoot() {
        if (!base_.empty()) fs::remove_all(base_);
    }
    const fs::path& path() const { return base_; }

private:
    fs::path base_;
};

double Seconds(BenchClock::time_point start) { return std::chrono::duration<double>(BenchClock::now() - start).count(); }

// The copy as the main loop runs it; in ms the longest step, the closing step
// (its close flushes the store) and the longest other step.
double SteppedCopy(double* longestMs, double* closingMs, double* chunkMs) {
    // Starts each run from a cleared saved state; the path and the single-file flag must be set
    // before StartCopyToUsbKey. The three maxima are only ever raised, so the caller sets them to
    // zero once and they span all runs.
    memset(&gSavedState, 0, sizeof gSavedState);
    snprintf(gCurrentFilePath, kCurrentFilePathSize, "%s", "\\SD card\\big.bin");
    gCopySingleFile = 1;
    const auto start = BenchClock::now();
    StartCopyToUsbKey();
    while (gCopyState != 0) {
        const auto step = BenchClock::now();
        // Read before the step, which may change both the state and the remaining count.
        const bool closing = gCopyState == 2 && gCopyRemaining <= kCopyChunkBytes;
        StepFileCopy();
        const double ms = Seconds(step) * 1000.0;
        *longestMs = std::max(*longestMs, ms);
        if (closing) *closingMs = std::max(*closingMs, ms);
        if (!closing) *chunkMs = std::max(*chunkMs, ms);
    }
    // Inside the timed span, as in PlainCopy, so both rates include getting the data to disk. The
    // step maxima leave it out.
    sync();
    return Seconds(start);
}

// Uses the stepped copy's chunk size, so the two differ in how they are driven and not in block
// size.
double PlainCopy(const fs::path& from, const fs::path& to) {
    std::vector<char> block(kCopyChunkBytes);
    const auto start = BenchClock::now();
    const int in = open(from.c_str(), O_RDONLY);
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (;;) {
        const ssize_t n = read(in, block.data(), block.size());
        // Ends at end of file, on a read error or on a short write.
        if (n <= 0 || write(out, block.data(), static_cast<size_t>(n)) != n) break;
    }
    close(in);
    close(out);
    sync();
    return Seconds(start);
}

void BM_SteppedCopyAgainstPlainCopy(benchmark::State& state) {
    CopyRoot root;
    double stepped = 0;
    double plain = 0;
    double longestMs = 0;
    double closingMs = 0;
    double chunkMs = 0;
    for (auto _ : state) {
        // Flushes earlier writes, such as the new source file, so they are not charged to the
        // copy.
        sync();
        stepped += SteppedCopy(&longestMs, &closingMs, &chunkMs);
        // Removed outside both timed spans, so the next run creates its target afresh.
        fs::remove(root.path() / "USB HD" / "big.bin");
        sync();
        plain += PlainCopy(root.path() / "SD card" / "big.bin", root.path() / "USB HD" / "plain.bin");
        fs::remove(root.path() / "USB HD" / "plain.bin");
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["stepped_MB_per_s"] = kCopyBytes * runs / stepped / 1e6;
    state.counters["plain_MB_per_s"] = kCopyBytes * runs / plain / 1e6;
    // Times divided the other way round give the ratio of speeds: 2 s stepped against 1 s plain is
    // 0.5.
    state.counters["stepped_to_plain"] = plain / stepped;
    state.counters["longest_step_ms"] = longestMs;
    state.counters["longest_step_of_pass"] = longestMs / kMainLoopPassMs;
    state.counters["closing_step_ms"] = closingMs;
    state.counters["longest_chunk_step_ms"] = chunkMs;
}
// The count is fixed because each iteration writes 200 MB.
BENCHMARK(BM_SteppedCopyAgainstPlainCopy)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
