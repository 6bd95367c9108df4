#include "acquisition/record_header_channels.h"

#include "core/setup_record.h"

uint8_t gRunRecordsLogicWord = 0;

void BuildRecordHeaderChannels() { gRunRecordsLogicWord = gSetup.LogicEnabled != 0 ? 1 : 0; }

void StopDisplayTriggerCapture() {}
