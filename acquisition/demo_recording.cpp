#include "acquisition/demo_recording.h"

#include "core/device_files.h"

DataFileHandle gDemoRecordingFile = nullptr;
uint8_t gFifoSubstitution = 0;
uint8_t gDemoRecordingHeader[kDemoRecordingHeaderBytes] = {};

namespace {
const char kDemoRecordingPath[] = "\\flashdisk\\TST_FIC.rec";
}  // namespace

// The file stays open for the rest of the run. Its samples would follow a
// header of at least 100 bytes; the 96 bytes read never make one, so
// nothing of the file reaches the frames.
void LoadDemoRecording() {
    if (gAppConfig.demonstrationMode == 0) return;
    gFifoSubstitution = 0;
    if (gDemoRecordingFile != nullptr) return;
    if (OpenDataFile(kDemoRecordingPath, 1, &gDemoRecordingFile) != 0) return;
    uint32_t read = 0;
    ReadFileBlock(gDemoRecordingFile, gDemoRecordingHeader, kDemoRecordingHeaderBytes, &read);
}
