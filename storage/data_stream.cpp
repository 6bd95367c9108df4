#include "storage/data_stream.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "acquisition/acquisition_states.h"
#include "acquisition/channel_programming.h"
#include "acquisition/run_control.h"
#include "acquisition/sample_fifo.h"
#include "acquisition/setup_hooks.h"
#include "core/channel_set.h"
#include "core/setup_record.h"
#include "platform/os/os_time.h"
#include "core/pending_message.h"
#include "storage/record_data_writer.h"
#include "core/storage_media.h"
#include "core/file_layer.h"
#include "storage/medium_write_phase.h"
#include "storage/record_format.h"
#include "storage/recording_status.h"
#include "storage/recording_writer.h"

SharedWord<uint32_t> gStreamOverruns = 0;

namespace {

constexpr int kStreamChannels = 204;
constexpr uint32_t kCapturesInRing = 1000;
constexpr float kSlowPassUs = 5000.0f;
constexpr int kStreamNameLength = 13;
constexpr uint8_t kDiskError = 3;

ChannelSet gStreamChannels{};
uint8_t gStreamChannelCount = 0;
uint16_t* gStreamRing = nullptr;
uint32_t gStreamRingSize = 0;
std::atomic<uint32_t> gStreamWrite{0};
std::atomic<uint32_t> gStreamRead{0};
SharedWord<uint32_t> gStreamCountdown = 0;
DataFileHandle gStreamFile = nullptr;
// The error of the first write the medium refused; later captures are
// dropped, so that the file holds the captures up to the fault, no gap.
uint32_t gStreamWriteError = 0;
// 1 while the tick is inside a capture: the stop frees the ring only once
// no capture can still be writing into it.
std::atomic<uint8_t> gStreamCapturing{0};

void CaptureIntoRing();

// The captures a flush writes without the data lock, and how it went.
struct StreamFlush {
    uint32_t read = 0;
    uint32_t count = 0;
    uint32_t error = 0;
};
StreamFlush gStreamFlush;
MediumWritePhase gStreamFlushPhase;

// The captures from the read index to the write index or the ring's end.
bool TakeCaptures(StreamFlush* flush) {
    if (gStreaming.load(std::memory_order_acquire) == 0) return false;
    const uint32_t write = gStreamWrite.load(std::memory_order_acquire);
    const uint32_t read = gStreamRead.load(std::memory_order_relaxed);
    if (write == read) return false;
    flush->read = read;
    flush->count = write > read ? write - read : gStreamRingSize - read;
    flush->error = gStreamWriteError;
    return true;
}

// A medium that refused a write takes no capture more.
void WriteCaptures(StreamFlush* flush) {
    uint32_t written = 0;
    if (flush->error == 0) flush->error = WriteFileBlock(gStreamFile, gStreamRing + flush->read, 2 * flush->count, &written);
}

void MoveOnPast(const StreamFlush& flush) {
    gStreamWriteError = flush.error;
    uint32_t read = flush.read + flush.count;
    if (read >= gStreamRingSize) read = 0;
    gStreamRead.store(read, std::memory_order_release);
}

uint8_t CountStreamChannels(const ChannelSet& set) {
    int count = 0;
    for (int channel = 0; channel < kStreamChannels; ++channel) count += ChannelSetHasBit(set, channel) ? 1 : 0;
    return static_cast<uint8_t>(count);
}

// A period shorter than a slow pass captures on every pass.
uint32_t PassesPerCapture() {
    const uint32_t index = gSetup.StreamWord < kSamplingPeriodCount ? gSetup.StreamWord : kSamplingPeriodCount - 1;
    const uint32_t passes = static_cast<uint32_t>(gSamplingPeriods[index] / kSlowPassUs);
    return passes < 1 ? 1 : passes;
}

bool CreateStreamFile() {
    if (CreateDataFile(gCurrentFilePath, 0, &gStreamFile) == 0 && gStreamFile != nullptr) return true;
    CloseDataFile(&gStreamFile);
    DeleteDataFile(gCurrentFilePath);
    return CreateDataFile(gCurrentFilePath, 0, &gStreamFile) == 0 && gStreamFile != nullptr;
}

bool WriteStreamHeader() {
    std::vector<uint8_t> header(RecordHeaderLength(kMaxChannelDescriptors, kMaxLogicNames) + kRecordAnalysisBlockSize);
    const RecordingRowShape shape = RecordingRowShapeFor(1);
    const uint32_t length = BuildRecordingHeader(header.data(), shape, 0);
    uint32_t written = 0;
    return WriteFileBlock(gStreamFile, header.data(), length, &written) == 0 && written == length;
}

}  // namespace

bool StreamingApplies() {
    return gSetup.RecordToFile == 1 && static_cast<int32_t>(gSetup.SamplingSpeedIndex) <= gSpeedLimitIndex &&
           gSetup.AnalysisMode == 0 && gSetup.SpeedCheckOption == 1 && gAcquisitionState == kAcqIdle;
}

void StartStreamingToFile() {
    if (!StreamingApplies() || gStreaming != 0) return;
    const uint8_t count = CountStreamChannels(gSetup.ChartChannels);
    if (count == 0) return;
    gStreamChannelCount = count;
    gTextRecording = 0;
    BuildStreamFileName();
    gStreamChannels = gSetup.ChartChannels;
    free(gStreamRing);
    gStreamRingSize = static_cast<uint32_t>(count) * kCapturesInRing;
    gStreamRing = static_cast<uint16_t*>(calloc(1, 2 * gStreamRingSize + 10));
    gStreamWrite.store(0, std::memory_order_relaxed);
    gStreamRead.store(0, std::memory_order_relaxed);
    gStreamOverruns = 0;
    gStreamWriteError = 0;
    if (gStreamRing == nullptr || !CreateStreamFile() || !WriteStreamHeader()) {
        CloseDataFile(&gStreamFile);
        free(gStreamRing);
        gStreamRing = nullptr;
        gRecordingStatus = kDiskError;
        PostRecordingErrorMessage();
        return;
    }
    gStreamCountdown = 1;
    gStreaming.store(1, std::memory_order_release);
}

// The next free number of the stream's base name, so that no earlier
// stream is overwritten.
void BuildStreamFileName() {
    gSetup.RecordFilePrefix[sizeof gSetup.RecordFilePrefix - 1] = '\0';
    memset(gRecordingBaseName, 0, sizeof gRecordingBaseName);
    memcpy(gRecordingBaseName, gSetup.StreamFileName, kStreamNameLength - 1);
    gRecordingBaseName[kStreamNameLength - 1] = '*';
    char folder[kCurrentFilePathSize] = {};
    BuildActiveFolderPath(folder);
    FindLastRecordingFileName(folder);
    NextRecordingFileName();
}

void CaptureStreamSample() {
    // Announced before the stream is tested, so that a stop that clears the
    // stream after the test waits for the capture to end.
    gStreamCapturing.store(1, std::memory_order_seq_cst);
    if (gStreaming.load(std::memory_order_seq_cst) != 0) CaptureIntoRing();
    gStreamCapturing.store(0, std::memory_order_release);
}

namespace {

void CaptureIntoRing() {
    const uint32_t left = gStreamCountdown;
    gStreamCountdown = left - 1;
    if (left != 1) return;
    gStreamCountdown = PassesPerCapture();
    uint32_t at = gStreamWrite.load(std::memory_order_relaxed);
    if (at >= gStreamRingSize) at = 0;
    const uint32_t read = gStreamRead.load(std::memory_order_acquire);
    const uint32_t used = at >= read ? at - read : gStreamRingSize - read + at;
    // A capture that would reach unwritten samples is lost, not written over them.
    if (used + gStreamChannelCount >= gStreamRingSize) {
        ++gStreamOverruns;
        return;
    }
    int taken = 0;
    for (int channel = 0; channel < kStreamChannels && taken < gStreamChannelCount; ++channel) {
        if (!ChannelSetHasBit(gStreamChannels, channel)) continue;
        gStreamRing[at++] = gRawFrame[channel];
        ++taken;
    }
    gStreamWrite.store(at, std::memory_order_release);
}

}  // namespace

void FlushStreamBuffer() {
    StreamFlush flush;
    if (!TakeCaptures(&flush)) return;
    WriteCaptures(&flush);
    MoveOnPast(flush);
}

bool TakeStreamFlush() {
    if (!TakeCaptures(&gStreamFlush)) return false;
    gStreamFlushPhase.Out();
    return true;
}

void WriteStreamFlush() {
    WriteCaptures(&gStreamFlush);
    gStreamFlushPhase.Written();
}

void SettleStreamFlush() {
    if (gStreamFlushPhase.TakeSettle()) MoveOnPast(gStreamFlush);
}

void StopStreamingToFile() {
    gStreamFlushPhase.WaitWritten();
    SettleStreamFlush();
    if (gStreaming.load(std::memory_order_acquire) != 1) return;
    FlushStreamBuffer();
    FlushStreamBuffer();
    CloseDataFile(&gStreamFile);
    gStreaming.store(0, std::memory_order_seq_cst);
    while (gStreamCapturing.load(std::memory_order_seq_cst) != 0) OsSleep(0);
    free(gStreamRing);
    gStreamRing = nullptr;
    // A stream that lost captures says so when it ends.
    if (gStreamWriteError != 0) {
        gRecordingStatus = RecordingStatusForError(gStreamWriteError);
        PostRecordingErrorMessage();
    } else if (gStreamOverruns != 0) {
        gRecordingStatus = kDiskError;
        PostRecordingErrorMessage();
    }
}
