// What a run tells the record header about its channels.
#pragma once
#include <cstdint>

// 1 when the run's rows carry the logic word.
extern uint8_t gRunRecordsLogicWord;

// Placeholder until the acquisition descriptor is built: the rows carry the logic word whenever logic is recorded.
void BuildRecordHeaderChannels();
// Placeholder until display-trigger captures are built: none runs, none is stopped.
void StopDisplayTriggerCapture();
