#include "storage/recorder.h"

volatile uint16_t gRecordingOpenCountdown = 0;
volatile uint32_t gRecordingStatusCountdown = 0;
uint8_t gMediaCountBase = 1;
char gRecorderIdentity[50] = {};

// Placeholders until recording to files and folder settings are built.
void OnRecordingSampleTick() {}
void WriteRecordingData() {}
void StepRecordingStop() {}
void StepFileCopy() {}
void ValidateActiveFolder() {}
void ReopenRecordingFileAtEnd() {}
