// The recording writer against the disk it writes to: its throughput beside
// a plain sequential write of the same bytes into the same folder in the same
// run, and what appending a row costs the tick at 200 columns.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "acquisition/acquisition_states.h"
#include "acquisition/acquisition_tick.h"
#include "acquisition/run_control.h"
#include "bench/tick_share.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "platform/fs/instrument_fs.h"
#include "storage/file_layer.h"
#include "storage/recording_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr int kColumns = 200;
// 1 ms, the fastest rate the tick records row by row: the writer writes
// 0.4 s of rows at a time.
constexpr int kOneMsIndex = 19;
constexpr int kRowsPerRun = 10000;  // 4 MB of rows

class BenchRoot {
public:
    BenchRoot() {
        std::string pattern = (fs::temp_directory_path() / "qes_writer_bench_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return;
        base_ = pattern;
        fs::create_directories(base_ / "SD card");
        fs::create_directories(base_ / "FlashDisk");
        FsSetRoot(base_.string());
    }
    ~BenchRoot() {
        if (!base_.empty()) fs::remove_all(base_);
    }
    const fs::path& path() const { return base_; }

private:
    fs::path base_;
};

// 200 channels at 1 ms in file mode past its trigger, no sample limit.
void SetUpRecording() {
    memset(&gSetup, 0, sizeof gSetup);
    memset(&gSavedState, 0, sizeof gSavedState);
    gSetup.AcquisitionModeOn = 1;
    gSetup.RecordToFile = 1;
    for (int channel = 0; channel < kColumns; ++channel) ChannelSetAdd(&gSetup.RecordedChannels, channel);
    gSetup.FileSizeMode = 1;
    memcpy(gSetup.RecordFilePrefix, "File_Record_", 12);
    gSpeedIndex = kOneMsIndex;
    gAcquisitionState = kAcqPostTrigger;
    gRecordingStatus = 0;
    gFileWriterState = 0;
}

void StartRecording() {
    gAcquisitionState = kAcqIdle;
    PrepareFileRecording();
    StartFileRecording();
    gAcquisitionState = kAcqPostTrigger;
}

double RecordRows(int rows) {
    const auto start = BenchClock::now();
    StartRecording();
    for (int n = 0; n < rows; ++n) {
        for (int channel = 0; channel < kColumns; ++channel) gOutputSample[channel] = static_cast<uint16_t>(n + channel);
        BufferRecordingSample();
        WriteRecordingData();
    }
    StopRecordingWriter();
    return std::chrono::duration<double>(BenchClock::now() - start).count();
}

double PlainWrite(const fs::path& file, size_t bytes) {
    std::vector<char> block(1 << 20, 'r');
    const auto start = BenchClock::now();
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (size_t done = 0; done < bytes;) {
        const size_t n = std::min(block.size(), bytes - done);
        if (write(fd, block.data(), n) != static_cast<ssize_t>(n)) break;
        done += n;
    }
    close(fd);
    sync();
    return std::chrono::duration<double>(BenchClock::now() - start).count();
}

void BM_WriterAgainstPlainWrite(benchmark::State& state) {
    BenchRoot root;
    SetUpRecording();
    double writer = 0;
    double plain = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        writer += RecordRows(kRowsPerRun);
        const fs::path recorded = root.path() / "SD card" / "File_Record_0001.rec";
        bytes = fs::file_size(recorded);
        sync();
        plain += PlainWrite(root.path() / "SD card" / "plain.bin", bytes);
        fs::remove(recorded);
        fs::remove(root.path() / "SD card" / "plain.bin");
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["writer_MB_per_s"] = bytes * runs / writer / 1e6;
    state.counters["plain_MB_per_s"] = bytes * runs / plain / 1e6;
    state.counters["writer_to_plain"] = plain / writer;
    FreeRecordingBuffer();
}
BENCHMARK(BM_WriterAgainstPlainWrite)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BufferRecordingSample200Columns(benchmark::State& state) {
    BenchRoot root;
    SetUpRecording();
    StartRecording();
    int64_t rows = 0;
    const auto start = BenchClock::now();
    for (auto _ : state) {
        BufferRecordingSample();
        // The main loop would have written long before the ring fills.
        if (gRecordPendingWords > static_cast<int32_t>(kRecordRingWords / 2)) {
            state.PauseTiming();
            gRecordReadIndex.store(gRecordWriteIndex.load());
            gRecordPendingWords = 0;
            state.ResumeTiming();
        }
        ++rows;
    }
    ReportTickShare(state, rows, start);
    CloseDataFile(&gRecordingFile);
    FreeRecordingBuffer();
    gFileWriterState = 0;
}
BENCHMARK(BM_BufferRecordingSample200Columns);

}  // namespace
