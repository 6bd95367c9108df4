// What a run tells the record header about its channels.
#pragma once
#include <cstdint>

// 1 when the run's rows carry the logic word.
extern uint8_t gRunRecordsLogicWord;

// The run's descriptor, built for the record header; its logic flag says
// whether the rows carry the logic word.
void BuildRecordHeaderChannels();
