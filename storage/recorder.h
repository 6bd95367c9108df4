// The file recorder's calls from the runtime, and the media bookkeeping.
#pragma once
#include <cstdint>

extern volatile uint16_t gRecordingOpenCountdown;
extern volatile uint32_t gRecordingStatusCountdown;
// The count of present media starts from this base (the SD card counts).
extern uint8_t gMediaCountBase;
// The identity field of the recording-file header.
extern char gRecorderIdentity[50];

void OnRecordingSampleTick();
void WriteRecordingData();
void StepRecordingStop();
void StepFileCopy();
void ValidateActiveFolder();
// Reopens the current recording file and seeks to its end.
void ReopenRecordingFileAtEnd();
