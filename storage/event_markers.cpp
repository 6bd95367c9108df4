#include "storage/event_markers.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "acquisition/acquisition_states.h"
#include "acquisition/memory_blocks.h"
#include "core/saved_state.h"
#include "display/trace_column.h"
#include "display/trace_renderer.h"
#include "core/setup_record.h"
#include "platform/fs/instrument_fs.h"
#include "core/melody_request.h"
#include "storage/end_of_recording.h"
#include "storage/event_markers_test_hooks.h"
#include "core/file_layer.h"
#include "storage/record_reader.h"
#include "storage/recording_writer.h"

MarkerRecord* gMarkers = nullptr;
int32_t gMarkerCount = 0;

namespace {

constexpr uint8_t kMarkerMelody = 7;

std::atomic<bool> gResizeFails{false};

void* ResizeMarkers(size_t bytes) { return gResizeFails.load() ? nullptr : realloc(gMarkers, bytes); }

// Cuts the file at the end of its data when the block could not be written
// whole, so that the file never ends in a part of a block.
void CutPartialBlock(DataFileHandle file, int64_t blockStart) {
    if (blockStart < 0 || blockStart > INT32_MAX) return;
    if (SeekDataFile(file, static_cast<int32_t>(blockStart), 0) == 0) FsTruncate(file);
}

}  // namespace

void SetMarkerResizeFailsForTest(bool fails) { gResizeFails.store(fails); }

void ClearMarkers() {
    // The end of the last run may still be writing them to its file.
    FinishFileRunEndNow();
    free(gMarkers);
    gMarkers = nullptr;
    gMarkerCount = 0;
}

void AddMarker() {
    gMelodyRequest = kMarkerMelody;
    const int32_t count = gMarkerCount + 1;
    void* grown = ResizeMarkers(static_cast<size_t>(count) * sizeof(MarkerRecord));
    // A failed resize keeps the markers set so far: only this one is lost.
    if (grown == nullptr) return;
    gMarkers = static_cast<MarkerRecord*>(grown);
    gMarkerCount = count;
    MarkerRecord& marker = gMarkers[count - 1];
    memset(&marker, 0, sizeof(marker));
    marker.Position = static_cast<uint64_t>(gRecordWordIndex.load());
    memcpy(marker.Text, gSavedState.MarkText, kMarkerTextLength);
    for (int i = static_cast<int>(kMarkerTextLength) - 1; i >= 0 && (marker.Text[i] == ' ' || marker.Text[i] == '\0'); --i) {
        marker.Text[i] = '\0';
    }
}

void WriteMarkersToRecordingFile() {
    if (RecordingFileTakesMarkers()) WriteMarkerBlock(gCurrentFilePath);
}

bool RecordingFileTakesMarkers() {
    // The text form has neither a fixed start nor a marker block: binary
    // records would end it and bytes 60-63 would overwrite its heading.
    return gSetup.RecordToFile == 1 && gMarkerCount > 0 && gMarkers != nullptr && gTextRecording == 0;
}

void WriteMarkerBlock(const char* path) {
    CloseDataFile(&gRecordingFile);
    DataFileHandle file = nullptr;
    RecordHeaderStart start;
    if (!OpenRecordHeaderStart(path, &file, &start)) return;
    uint32_t done = 0;
    const int64_t size = GetDataFileSize(file);
    if (size < 0) {
        CloseDataFile(&file);
        return;
    }
    // An earlier block is overwritten, as far as the file holds one.
    const int64_t earlier = start.MarkerBlockSize <= size - static_cast<int64_t>(sizeof(start)) ? start.MarkerBlockSize : 0;
    const int64_t blockStart = size - earlier;
    const uint32_t bytes = static_cast<uint32_t>(gMarkerCount) * kMarkerRecordSize;
    bool whole = SeekDataFile(file, static_cast<int32_t>(blockStart), 0) == 0 &&
                 WriteFileBlock(file, gMarkers, bytes, &done) == 0 && done == bytes;
    if (whole) {
        start.MarkerBlockSize = bytes;
        whole = RewriteRecordHeaderStart(file, start) == 0;
    }
    if (!whole) {
        CutPartialBlock(file, blockStart);
        if (earlier != 0) {
            start.MarkerBlockSize = 0;
            RewriteRecordHeaderStart(file, start);
        }
    }
    CloseDataFile(&file);
}

void ReadMarkersFromRecordingFile() {
    ClearMarkers();
    const uint32_t size = gReviewHeader.MarkerBlockSize;
    const int64_t fileSize = GetDataFileSize(gReviewFile);
    if (size == 0 || fileSize < 0 || size > fileSize - static_cast<int64_t>(gReviewHeader.HeaderLength)) return;
    // The block is found by a signed 32-bit seek back from the end; a size
    // past its reach (a damaged field: millions of markers) holds none.
    if (size > static_cast<uint32_t>(INT32_MAX)) return;
    const int32_t count = static_cast<int32_t>(size / kMarkerRecordSize);
    if (count == 0) return;
    gMarkers = static_cast<MarkerRecord*>(calloc(static_cast<size_t>(count), sizeof(MarkerRecord)));
    if (gMarkers == nullptr) return;
    uint32_t done = 0;
    const uint32_t bytes = static_cast<uint32_t>(count) * kMarkerRecordSize;
    if (SeekDataFile(gReviewFile, -static_cast<int32_t>(size), 2) != 0 ||
        ReadFileBlock(gReviewFile, gMarkers, bytes, &done) != 0 || done != bytes) {
        ClearMarkers();
        return;
    }
    gMarkerCount = count;
    for (int32_t i = 0; i < count; ++i) gMarkers[i].Nul147 = '\0';
}

void DrawMarkersOnTrace() {
    if (gMarkerCount <= 0 || gMarkers == nullptr) return;
    // A review window of no samples, or a run without a row width, places
    // no marker anywhere.
    if (gWordsPerSample == 0 || gReviewSamples == 0) return;
    const double rowWords = gWordsPerSample;
    const double windowSamples = static_cast<double>(gReviewSamples);
    const uint32_t colour = gSetup.MarkerColour[0];
    const int width = gPlotWidth;
    const int height = gPlotHeight;
    for (int32_t i = 0; i < gMarkerCount; ++i) {
        const double words = static_cast<double>(gMarkers[i].Position) + gRecordDataStart -
                             static_cast<double>(gReviewWindowStartPos);
        const double place = words / rowWords / windowSamples;
        if (!(place >= 0.0 && place <= 1.0)) continue;
        if (gVerticalChart == 0) {
            const int x = std::min(static_cast<int>(place * width), width - 1);
            PlotTraceLine(x, 0, x, height - 1, colour);
        } else {
            // On the vertical chart a column of the trace is a bitmap row.
            const uint16_t column = gTraceColumnPos;
            gTraceColumnPos = static_cast<uint16_t>(std::clamp(height - static_cast<int>(place * height), 0, height - 1));
            PlotColumnSegment(0, width - 1, colour);
            gTraceColumnPos = column;
        }
    }
}

void PrintDueMarkers() {}
