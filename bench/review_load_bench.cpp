// A recording of 200 channels x 100,000 samples loaded for review as the
// playback window loads it: the load itself (the window's button to the
// chart page) and the step machine of the main loop until the review is
// drawn, with the longest step against the 20 ms a main-loop pass may take.
// BM_PlainRecordingRead reads the same file's data in the same run with
// plain reads of the reader's page size: the ratio is the review's cost
// over the disk's.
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

#include "acquisition/acq_memory.h"
#include "acquisition/memory_blocks.h"
#include "acquisition/trace_ring.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "platform/fs/instrument_fs.h"
#include "core/file_layer.h"
#include "storage/record_format.h"
#include "storage/record_reader.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// With two-byte samples, 200 channels x 100,000 samples come to 40,000,000 bytes of data behind
// the header.
constexpr int kChannels = 200;
constexpr uint32_t kSamples = 100000;
// Only reported beside the longest step as step_bound_ms; a longer step does not fail the
// benchmark.
constexpr double kMainLoopPassMs = 20.0;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Owns a temporary directory with one synthetic recording in it: written whole by the constructor,
// removed with everything below it by the destructor.
class RecordingRoot {
public:
    RecordingRoot() {
        std::string pattern = (fs::temp_directory_path() / "qes_review_bench_XXXXXX").string();
        // On failure base_ stays empty, which is also how the destructor knows that there is
        // nothing to remove.
        if (mkdtemp(pattern.data()) == nullptr) return;
        base_ = pattern;
        fs::create_directories(base_ / "SD card");
        // The load names its file from the instrument's root, as \SD card\big.rec, so the root has
        // to point here before the first load.
        FsSetRoot(base_.string());
        RecordHeaderStart start{};
        start.Mark = kRecordFileMark;
        for (int c = 0; c < kChannels; ++c) ChannelSetAdd(&start.Channels, c);
        start.HeaderLength = RecordHeaderLength(kChannels, 0);
        headerLength_ = start.HeaderLength;
        // Zero-filled to the full header length; only the leading RecordHeaderStart gets values,
        // so the mark, channel set and length must be set before the copy below.
        std::string header(start.HeaderLength, '\0');
        memcpy(header.data(), &start, sizeof start);
        std::ofstream out(base_ / "SD card" / "big.rec", std::ios::binary);
        out.write(header.data(), static_cast<std::streamsize>(header.size()));
        // A slow ramp on every channel, one sample a row of words.
        std::vector<uint16_t> row(kChannels);
        for (uint32_t s = 0; s < kSamples; ++s) {
            // Wraps at 16 bits: channel 199 starts at 59700, reaches 65531 at sample 833 and goes
            // on with 2 at sample 834.
            for (int c = 0; c < kChannels; ++c) row[c] = static_cast<uint16_t>(s * 7 + c * 300);
            out.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size() * 2));
        }
    }
    ~RecordingRoot() {
        if (!base_.empty()) fs::remove_all(base_);
    }
    const fs::path& path() const { return base_; }
    uint32_t headerLength() const { return headerLength_; }

private:
    fs::path base_;
    uint32_t headerLength_ = 0;
};

// Built on the first call and shared by both benchmarks, so the file is written once and lives
// until the program exits.
RecordingRoot& Root() {
    static RecordingRoot root;
    return root;
}

void BM_RecordingLoadToReviewDrawn(benchmark::State& state) {
    // Called ahead of the loop to keep the writing of the file out of the timings.
    Root();
    memset(&gSetup, 0, sizeof gSetup);
    double load = 0, drawn = 0, longest = 0;
    int64_t steps = 0;
    for (auto _ : state) {
        // Each iteration starts as not loaded; a gReviewLoaded left from the previous one could
        // end the step loop below before any step ran.
        gRecordingStatus = 0;
        gReviewLoaded = 0;
        snprintf(gCurrentFilePath, sizeof gCurrentFilePath, "%s", "\\SD card\\big.rec");
        const auto started = Clock::now();
        LoadRecordingForReview();
        const auto loaded = Clock::now();
        if (gReadSource != 2 || gAcqSampleCount != kSamples) {
            state.SkipWithError("the recording did not load");
            break;
        }
        // Both conditions are needed: the step machine must be back at state 0 and the review
        // marked as loaded.
        while (gReviewLoadState != 0 || gReviewLoaded == 0) {
            const auto before = Clock::now();
            StepReviewLoad();
            longest = std::max(longest, Ms(Clock::now() - before));
            ++steps;
            if (steps > 100000) break;
        }
        load += Ms(loaded - started);
        // Counted from the same start as load, so drawn_ms includes load_ms.
        drawn += Ms(Clock::now() - started);
        benchmark::DoNotOptimize(gTraceRing);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["load_ms"] = load / n;
    state.counters["drawn_ms"] = drawn / n;
    // The maximum over all iterations, hence not divided by n as the others are.
    state.counters["longest_step_ms"] = longest;
    state.counters["step_bound_ms"] = kMainLoopPassMs;
    state.counters["steps"] = static_cast<double>(steps) / n;
    ClearReviewSource();
    CloseDataFile(&gReviewFile);
}
BENCHMARK(BM_RecordingLoadToReviewDrawn)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlainRecordingRead(benchmark::State& state) {
    Root();
    const std::string file = (Root().path() / "SD card" / "big.rec").string();
    // The page size is in 16-bit words, the buffer in bytes.
    std::vector<char> page(kReviewPageWords * 2);
    double total = 0;
    for (auto _ : state) {
        const auto started = Clock::now();
        const int fd = open(file.c_str(), O_RDONLY);
        if (fd < 0) {
            state.SkipWithError("cannot open the recording");
            break;
        }
        // Skips the header, so that only sample data is read.
        lseek(fd, Root().headerLength(), SEEK_SET);
        uint64_t sum = 0;
        // One byte of each page goes into the sum, which gives the reads a used result at next to
        // no cost; end of file or an error ends the loop.
        for (ssize_t got = 0; (got = read(fd, page.data(), page.size())) > 0;) sum += static_cast<unsigned char>(page[0]);
        close(fd);
        benchmark::DoNotOptimize(sum);
        total += Ms(Clock::now() - started);
    }
    state.counters["read_ms"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlainRecordingRead)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
