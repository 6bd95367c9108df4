// The demonstration recording "\flashdisk\TST_FIC.rec": opened at start-up
// when the demonstration service flag is set; its samples are not played.
#pragma once
#include <cstdint>

#include "core/file_layer.h"

constexpr uint32_t kDemoRecordingHeaderBytes = 96;

extern DataFileHandle gDemoRecordingFile;
// 1 would replace FIFO values by the recording's; nothing sets it.
extern uint8_t gFifoSubstitution;
extern uint8_t gDemoRecordingHeader[kDemoRecordingHeaderBytes];

void LoadDemoRecording();
