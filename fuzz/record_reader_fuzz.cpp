// Feeds arbitrary files to the record reader, reads words at any index and
// takes a loaded file's channel settings into the setup: every field the
// file gives must stay bounded to the file and to the reader's buffers.
// The file is the input's bytes in memory, read as a medium's file is: no
// file is written per input, and no root is set, so that no flush of a
// medium costs a disk's time.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/setup_record.h"
#include "platform/fs/instrument_fs.h"
#include "storage/event_markers.h"
#include "storage/record_reader.h"
#include "storage/recording_setup.h"
#include "support/setup_invariants.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    fprintf(stderr, "%s\n", what);
    abort();
}

DataFileHandle Open(const uint8_t* data, size_t size) {
    DataFileHandle file = nullptr;
    if (FsOpenBytes(data, size, &file) != kFsOk) Fail("no file over the input");
    return file;
}

int64_t IndexFrom(const uint8_t* data, size_t size, size_t at) {
    int64_t index = 0;
    if (size >= at + sizeof index) memcpy(&index, data + size - at - sizeof index, sizeof index);
    return index;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    strcpy(gCurrentFilePath, "\\SD card\\f.rec");
    // The last byte chooses the analysis mode, so that a file starting with
    // the record mark can also reach the analysis branch.
    gSetup.AnalysisMode = size > 0 && (data[size - 1] & 1) ? 1 : 0;
    ReadRecordingHeaderOf(Open(data, size), 1);
    if (gStoredColumns < 1) Fail("row width below 1");
    if (gReviewDescriptorCount > kMaxChannelDescriptors) Fail("more descriptors than the buffer holds");
    if (static_cast<int64_t>(gMarkerCount) * static_cast<int64_t>(kMarkerRecordSize) > static_cast<int64_t>(size)) Fail("markers beyond the file");
    if (gReviewDataLength < 0 || gReviewDataLength > static_cast<int64_t>(size)) Fail("data beyond the file");
    const int64_t indexes[] = {0, 16383, 16384, gReviewDataLength / 2 - 1, gReviewDataLength / 2, -1, INT64_MAX,
                               IndexFrom(data, size, 0), IndexFrom(data, size, 8)};
    for (int64_t index : indexes) ReadFileSampleWord(index);
    // A file that loads may bring its channel settings into the setup: the
    // setup must come out valid whatever the descriptors held.
    if (gRecordingStatus == 0) {
        if (gReviewTriggerPosition < 0 || gReviewTriggerPosition > gReviewDataLength / 2) Fail("trigger beyond the data");
        ApplyRecordingChannelSetup();
        const std::string broken = CheckValidatedSetup();
        if (!broken.empty()) Fail(broken.c_str());
    }
    CloseDataFile(&gReviewFile);
    ProbeRecordingSource(Open(data, size));
    if (gReviewFile != nullptr) Fail("a probe left the file open");
    ClearMarkers();
    return 0;
}
