// The recorder in the board socket's status: writer= the writer state,
// rec_status= the RecordingStatus.
#pragma once

void RegisterRecordingBoardStatus();
